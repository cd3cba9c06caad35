#include "HostFixture.h"
#include "Vst3EditController.h"

#include <random>

// What a host reads from the edit controller is what the processor plays with: right after
// creation (the processor has loaded its start-up sound by then), after every state the host
// hands over, and so through a host that keeps its own record of the values in the session and
// writes it back after reloading the state.
//
// The processor's values are read by handing the controller the component's state: the
// controller then takes every value from the processor.

namespace
{
using Values = std::map<Steinberg::Vst::ParamID, double>;

// The processor's values: what the controller holds once handed the component's state.
Values processorValues (const cdhost::Vst3EditController& plugin)
{
    plugin.handControllerComponentState (plugin.componentState());
    return plugin.values();
}

// The ids (with both values) where two records differ by more than float rounding.
juce::String differences (const cdhost::Vst3EditController& plugin, const Values& expected, const Values& actual)
{
    juce::String found;
    for (const auto& info : plugin.parameters())
    {
        const auto e = expected.at (info.id), a = actual.at (info.id);
        if (std::abs (e - a) > 1.0e-6)
            found << cdhost::Vst3EditController::title (info) << " " << e << " vs " << a << "; ";
    }
    return found;
}
} // namespace

TEST (ControllerValues, AtCreationTheyAreTheProcessorsStartUpSound)
{
    const cdhost::Vst3EditController plugin (hosttest::bundle());
    ASSERT_TRUE (plugin.isReady());
    const auto created = plugin.values();

    const auto processor = processorValues (plugin);
    EXPECT_EQ (differences (plugin, processor, created), "");

    // The start-up sound is not the table's defaults, or this would prove nothing.
    int awayFromDefault = 0;
    for (const auto& info : plugin.parameters())
        awayFromDefault += std::abs (processor.at (info.id) - info.defaultNormalizedValue) > 1.0e-6 ? 1 : 0;
    EXPECT_GE (awayFromDefault, 5);
}

TEST (ControllerValues, AfterAComponentStateTheyAreTheLoadedOnes)
{
    // A session's sound: every parameter moved through the controller, as a host's
    // automation lane or generic editor would.
    juce::MemoryBlock state;
    {
        const cdhost::Vst3EditController session (hosttest::bundle());
        ASSERT_TRUE (session.isReady());
        std::mt19937 rng { 1234 };
        std::uniform_real_distribution<double> uniform (0.0, 1.0);
        for (const auto& info : session.parameters())
            if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) == 0)
                session.editController().setParamNormalized (info.id, uniform (rng));
        state = session.componentState();
    }

    // Hosts hand the component its state, then (most of them) the controller the same
    // bytes; some read the values in between.
    const cdhost::Vst3EditController reloaded (hosttest::bundle());
    ASSERT_TRUE (reloaded.isReady());
    const auto created = reloaded.values();
    ASSERT_TRUE (reloaded.setComponentState (state));
    const auto afterState = reloaded.values();
    const auto loaded = processorValues (reloaded);
    EXPECT_EQ (differences (reloaded, loaded, afterState), "");

    int moved = 0;
    for (const auto& [id, value] : loaded)
        moved += std::abs (value - created.at (id)) > 1.0e-6 ? 1 : 0;
    EXPECT_GE (moved, 40) << "the state did not load";
}

TEST (ControllerValues, AHostThatWritesItsRecordBackAfterTheStateKeepsTheSound)
{
    // The host saves the component's state and, beside it, the values it read from the
    // controller, untouched since the instance was made.
    Values sound, recorded;
    juce::MemoryBlock state;
    {
        const cdhost::Vst3EditController session (hosttest::bundle());
        ASSERT_TRUE (session.isReady());
        recorded = session.values();
        state = session.componentState();
        sound = processorValues (session);
    }

    const cdhost::Vst3EditController reloaded (hosttest::bundle());
    ASSERT_TRUE (reloaded.isReady());
    ASSERT_TRUE (reloaded.setComponentState (state));
    reloaded.handControllerComponentState (state);
    for (const auto& [id, value] : recorded)
        reloaded.editController().setParamNormalized (id, value);

    EXPECT_EQ (differences (reloaded, sound, processorValues (reloaded)), "");
}
