#pragma once
// The text-generation back end of the LLM text actions: one interface, whose
// `generate` returns at once and delivers its one answer later, from a worker
// thread of its own.
//
// A `Completion` is one-shot: the first result it is given goes to its
// receiver, later ones are ignored, and a completion dropped without a result
// (a worker that died on an exception) delivers "LLM request thread panicked".
// The receiver runs on whatever thread delivers; the application hands it on
// to the UI thread. Copies share one state, so the receiver runs at most once
// whichever copy delivers.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace llm {

using GenerateResult = platform::Result<std::string>;

inline constexpr std::string_view thread_panicked_message = "LLM request thread panicked";
inline constexpr std::string_view thread_not_started_message = "LLM request thread could not start";

class Completion {
public:
    explicit Completion(std::function<void(GenerateResult)> receive);
    void operator()(GenerateResult result) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

class LlmProvider {
public:
    virtual ~LlmProvider() = default;
    // The provider's identifier ("ollama").
    virtual std::string name() const = 0;
    // Starts generating and returns at once; `done` receives the text or the
    // error exactly once (at once, on the calling thread, when no worker could start).
    virtual void generate(std::string prompt, Completion done) const = 0;
};

// How a worker thread is started: detached, an exception on it caught and
// logged. Fails with `thread_not_started_message` when the system refuses a
// thread. Injectable so that tests can refuse one.
using WorkerStarter = platform::Result<void> (*)(std::function<void()> work);
platform::Result<void> start_worker(std::function<void()> work);

}  // namespace llm
