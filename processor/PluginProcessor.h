#pragma once

#include "dsp/kernel/DSPKernel.h"
#include "dsp/parameters/ParameterText.h"
#include "presets/PresetManager.h"
#include "processor/HostParameters.h"
#include "processor/HostAutomation.h"
#include "processor/LatencyBypass.h"
#include "processor/MidiSegment.h"
#include "processor/UserEditHistory.h"

#include <juce_audio_plugin_client/juce_VST3AutomationPoints.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The host bridge for any DSP kernel: publishes the kernel's parameters to
// the host and forwards every change to the kernel, prepares the kernel,
// hands it every host block (transport, latency, MIDI segments, stretches of
// at most 4096 samples, the host's automation points at their own samples), bypasses in time with its latency, saves and restores
// the host state, serves the preset library as its delegate and keeps what the
// editor remembers between openings.
//
// Threads: processBlock on the host's audio thread; parameterChanged on
// whichever thread changes a parameter; everything else on the message
// thread (prepareToPlay and the state calls on whichever thread the host uses).
//
// The audio thread writes the processor's own fields (and the framework's in its base) every
// block: a processor lives in AudioMemory.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::VST3AutomationPoints,
                        public PresetManagerDelegate,
                        public juce::Timer,
                        private juce::AsyncUpdater,
                        public AudioMemory::Object
{
public:
    // Takes ownership of the kernel (bound to its parameter list) and of the
    // preset manager (not yet initialised), builds the host parameters (the
    // kernel's, then "Bypass") and initialises the preset manager.
    PluginProcessor (std::unique_ptr<DSPKernel> kernel, std::unique_ptr<PresetManager> presetManager, const BusesProperties& buses);
    ~PluginProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    // The host deactivated or terminated the instance, or leaves the module: stops the preset
    // library's category scan and waits for it (the scan goes on when its categories are asked for).
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    // Audio thread. Silence until prepareToPlay; an empty block does nothing.
    // While "Bypass" is on, the input delayed by the reported latency (fading
    // over about 10 ms when it switches).
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // The "Bypass" host parameter: hosts switch it instead of adding a bypass of their own.
    juce::AudioProcessorParameter* getBypassParameter() const override;
    // The host's automation points of the coming block (see juce::VST3AutomationPoints):
    // processBlock applies them at their samples. A point with no block to go in (the host
    // hands over changes only) or no room left reaches the kernel at once. Audio thread.
    void beginAutomationPoints (int numSamples) noexcept override;
    void receiveAutomationPoint (int parameterIndex, int sampleOffset, double value) noexcept override;
    // The queue's last point, received as any; then whether setting the host parameter to it
    // would change nothing any of its listeners learns: it holds that value already, bit for
    // bit, and its listeners have heard of it (the tree's adapter tells its own listeners of
    // the first change whatever it is). Every write of a parameter tells its listeners, so
    // they know the value it holds.
    bool receiveLastAutomationPoint (int parameterIndex, int sampleOffset, double value) noexcept override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return false; }

    // One program, named after the loaded preset ("Default" when none is loaded).
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // The parameter tree with "PresetName" and "HasPresetBeenModified", as binary XML.
    void getStateInformation (juce::MemoryBlock& destination) override;
    // Untrusted input: a malformed block changes nothing; a valid one sets
    // every parameter (unknown or invalid values take their defaults) and
    // reselects the named preset without loading it. Any thread, and it never waits for the
    // message thread: off it the parameters take their values at once and the message thread
    // reselects the preset once it runs again (a state saved meanwhile names it already).
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Whether MIDI is shown on an activity display; asked by the editor's layout.
    virtual bool routesMidiToTarget() const { return false; }
    // Message thread. Sets every host parameter to a value the kernel draws, as one undo step.
    virtual void randomizeParameters();
    // Audio thread. Hands one segment's MIDI events to the kernel.
    virtual void handleMidiMessages (const MidiSegment& segment) noexcept;
    // Audio thread. Renders numSamples (at most 4096) of the host buffer from startSample.
    virtual void processAudio (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept = 0;
    // Ends every held note.
    virtual void resetNotes();
    // Audio thread. Adds the kernel's outgoing MIDI to destination; nothing here.
    virtual void collectOutputMidi (juce::MidiBuffer& destination) noexcept;

    //==============================================================================
    // Any thread: the host parameter of the kernel parameter at kernelIndex
    // changed (plain value); forwards it to the kernel, unless it is the value of
    // the parameter's latest automation point (which the points carry out), and
    // marks the loaded preset as modified. A latency it changes is the host's
    // before it returns.
    void parameterChanged (std::int32_t kernelIndex, float newValue);
    // Message thread, every 16 ms: tells the host of a latency the audio thread saw change,
    // and closes the undo transaction (see closeUndoTransaction).
    void timerCallback() override;

    //==============================================================================
    // PresetManagerDelegate, message thread. Presets hold the kernel's
    // parameters only: loading one keeps the bypass as it is.
    void applyPresetState (juce::ValueTree state) override;
    ParameterList* getParameterList() override;
    juce::ValueTree copyState() override;

    //==============================================================================
    // Editor services, message thread.
    // The current plain value of the host parameter of the kernel parameter at index; 0 when it has none.
    float getParameterValue (int index) const;
    // Whether the kernel parameter at index has exactly this id.
    bool isParameterId (const juce::String& id, int index) const;

    //==============================================================================
    // The audio engine. Declared first: everything below may refer to it.
    const std::unique_ptr<DSPKernel> kernel;
    // Undo history of the user's own changes (see UserEditHistory): edits,
    // randomisation, preset loads. Each is one transaction; the timer closes
    // it once no gesture is open and no mouse button is held.
    juce::UndoManager undoManager;
    // The tree's own undo manager: the editor begins a transaction in it where a step starts
    // (see UserEditHistory); what the tree records there is never undone, so it keeps no
    // transaction but the current one, and the timer closes that one when it grows long.
    juce::UndoManager stepMarks { 1, 1 };
    // Guards stepMarks, which the tree writes on whichever thread flushes the parameters' values
    // into it: the message thread's timer, and a host saving the state from a thread of its own.
    // Taken before the tree's own lock wherever both are held.
    juce::CriticalSection stepMarksLock;
    // The host parameters and their tree (type "Parameters").
    juce::AudioProcessorValueTreeState parameterState;
    // The preset library; its category scan may call back into this processor.
    std::unique_ptr<PresetManager> presetManager;

    // What the editor remembers while this instance lives (not saved with the state).
    int editorPageIndex = 0;
    bool editorSizeSaved = false;
    float editorWidth = -1.0f;
    float editorHeight = -1.0f;

protected:
    // Ends one kernel call's stretch; longer host blocks are split into stretches of this size.
    static constexpr int maximumStretch = 4096;

private:
    // Message thread. Ends the current undo transaction when it holds actions
    // and no gesture is open: the next change starts a new one, and the undo
    // manager drops the oldest transactions past its size limit, which bounds
    // the history.
    void closeUndoTransaction();
    // The bodies of the host's entry points; the entry points keep every exception from the host.
    void prepareKernel (double sampleRate, int maximumExpectedSamplesPerBlock);
    void processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void writeState (juce::MemoryBlock& destination);
    void readState (const void* data, int sizeInBytes);
    // Off the message thread: the values now, the rest (see restorePresetOf) on the message thread.
    void readStateOffMessageThread (const void* data, int sizeInBytes);
    // Message thread: what a restored state says of the preset library (name, modified flag),
    // with the parameter values the restore applied.
    void restorePresetOf (const juce::XmlElement& element, const juce::ValueTree& restoredValues);
    // Message thread: the library's part of the state restored last off the message thread.
    void handleAsyncUpdate() override;
    bool replaceParameterState (const juce::XmlElement& element);
    // The parameter tree without the bypass: what presets hold.
    juce::ValueTree copyPresetState();
    void updateTransportState() noexcept;
    // Audio thread: the kernel's latency. When it is not the one the host was told, the timer
    // tells the host: the framework's report takes a lock and posts to the message thread.
    int reportLatency() noexcept;
    // Any thread but the audio thread: tells the host the kernel's latency now, when it is not
    // the one it was told. The framework calls the host at once on the message thread and
    // posts the call from any other.
    void publishLatency();
    // One automation change the processor carries out at its sample: to the kernel, or to the bypass state.
    void applyAutomationChange (const HostAutomation::Change& change, bool& bypassed) noexcept;
    // One change of a smoothed parameter, into the kernel's ramp at its sample.
    void addKernelPoint (const HostAutomation::Change& change) noexcept;
    struct AutomatedParameter;
    // One automation point of the coming block (see receiveAutomationPoint): what its
    // parameter reaches, or null for an unknown index.
    const AutomatedParameter* receivePoint (int parameterIndex, int sampleOffset, double value) noexcept;
    // A point no block collects: the kernel parameter takes it now.
    void takePointNow (const AutomatedParameter& route, size_t index, double value) noexcept;
    // The kernel parameter a change moves, with the change's value in its host units
    // in plain; null (plain untouched) for the bypass or an index of no kernel parameter.
    const Parameter* kernelParameterOf (const HostAutomation::Change& change, float& plain) const noexcept;
    // Without a block to render: the kernel takes each parameter's last point now.
    void applyAutomationAtOnce() noexcept;

    // Listens to one host parameter for the kernel parameter it was built
    // from: the index is known here, so a change looks nothing up.
    struct KernelParameterLink : juce::AudioProcessorValueTreeState::Listener
    {
        KernelParameterLink (PluginProcessor& o, juce::String parameterId, std::int32_t index)
            : owner (o), id (std::move (parameterId)), kernelIndex (index)
        {
        }

        void parameterChanged (const juce::String&, float newValue) override { owner.parameterChanged (kernelIndex, newValue); }

        PluginProcessor& owner;
        const juce::String id;
        const std::int32_t kernelIndex;
    };
    std::vector<std::unique_ptr<KernelParameterLink>> kernelLinks;
    // The segments of the current block; capacity reserved once.
    AudioMemory::Vector<MidiSegment> segments;
    // Origin of the MIDI time stamps, in tenths of a millisecond.
    const double timeOrigin;
    std::atomic<bool> prepared { false };
    // The latency the host was last told, readable on the audio thread; and whether the audio
    // thread saw the kernel's latency differ from it since the timer last looked.
    std::atomic<int> publishedLatency { 0 };
    std::atomic<bool> latencyDue { false };
    // Audio thread (set by prepare): nothing has been rendered since the kernel was prepared.
    bool awaitingFirstRender = true;
    // The bypass switch, owned by parameterState.
    juce::AudioParameterBool* bypassParameter = nullptr;
    LatencyBypass bypass;
    std::unique_ptr<UserEditHistory> editHistory;
    // What a host parameter's points and values reach; all null for the bypass.
    struct AutomatedParameter
    {
        // Its kernel parameter, and itself as a ranged parameter.
        Parameter* kernel = nullptr;
        juce::RangedAudioParameter* host = nullptr;
        // Itself as a continuous parameter on its grid (null for any other kind).
        const HostParameters::PointTarget* target = nullptr;
        // The notes of its points, for a kernel parameter that takes them as notes.
        std::optional<LogFrequencyNotes> notes;
    };

    // The host's automation points of the current block; per host parameter
    // index what it reaches, per kernel index its host index.
    HostAutomation automation;
    std::vector<AutomatedParameter> automated;
    int automatedCount = 0;
    std::vector<int> hostIndexOfKernel;
    int bypassIndex = -1;
    // Per host parameter index: whether the tree's adapter has told its listeners of a change once.
    AudioMemory::Vector<std::atomic<bool>> adapterHasTold;
    // Per host parameter index: the normalised value of its latest automation point, which
    // the points hand the kernel; NaN when the kernel took a value since by another way.
    AudioMemory::Vector<std::atomic<float>> valueOfPoints;
    // The bypass as it stood before the host set it to its last point of this block.
    bool bypassBeforePoints = false;
    // The state restored last off the message thread and the values it applied, until the
    // message thread has restored its preset part; the lock guards only the two handles.
    juce::CriticalSection pendingRestoreLock;
    std::unique_ptr<juce::XmlElement> pendingRestore;
    juce::ValueTree pendingRestoreValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
