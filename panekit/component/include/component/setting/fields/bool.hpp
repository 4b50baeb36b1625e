#pragma once
// The control of a flag setting: a switch, or a checkbox. It keeps no state:
// the getter gives the checked value every frame, a click goes to the setter.

#include "component/setting/field.hpp"

namespace component {

class BoolField final : public SettingFieldRender {
public:
    explicit BoolField(bool use_switch) : use_switch_(use_switch) {}
    bool is_switch() const { return use_switch_; }

    platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                platform::StyleRefinement style, platform::Window& window,
                                platform::App& app) const override;

private:
    bool use_switch_;
};

}  // namespace component
