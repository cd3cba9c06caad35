#pragma once

#include "dsp/parameters/Parameter.h"

// A tempo-synced rate: the host value selects one of the ratios.
class SyncRateParameter : public Parameter
{
public:
    struct Ratio
    {
        std::int32_t numerator, denominator;
        bool operator== (const Ratio& other) const noexcept { return numerator == other.numerator && denominator == other.denominator; }
    };

    // How a rate's position reaches the kernel (Spec::ratioMode): as a jump parameter whose
    // position is passed on as numerator / denominator, or as a ramped list parameter over
    // spec.values.
    static constexpr std::int32_t ratioAsFraction = 0;
    static constexpr std::int32_t ratioFromList = 1;

    struct Spec
    {
        ParameterSpec spec;
        std::vector<Ratio> ratios;
        // ratioAsFraction or ratioFromList.
        std::int32_t ratioMode = ratioFromList;
    };

    // defaultRatio must be one of the ratios; its first position is the default value.
    SyncRateParameter (std::int32_t index, std::string id, const Spec& spec, Ratio defaultRatio, std::int32_t outputSlotCount);

    // "Off", "1bar", "4bars" or "3/8" for the ratio at round (v), clamped into the list.
    std::string getText (float value) const override;
    // A note length ("1/4", "1/8T", "1/4.", "2 bars", "Off") or a bare position in the list.
    std::optional<float> valueFromText (const std::string& text) const override;
    std::string expectedText() const override;

    // The ratio at round (v), clamped into the list ({0, 1} when there are none).
    Ratio ratioAt (float value) const noexcept;

    std::vector<Ratio> ratios;
};

using SyncRateSpec = SyncRateParameter::Spec;
