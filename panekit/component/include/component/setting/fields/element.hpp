#pragma once
// The control of an `Element` setting: whatever the application's element
// draws; the field and its style are not used.

#include "component/setting/field.hpp"

namespace component {

class ElementField final : public SettingFieldRender {
public:
    explicit ElementField(std::shared_ptr<const SettingFieldElement> element) : element_(std::move(element)) {}

    platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                platform::StyleRefinement style, platform::Window& window,
                                platform::App& app) const override;

private:
    std::shared_ptr<const SettingFieldElement> element_;
};

}  // namespace component
