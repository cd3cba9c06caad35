#include "PluginProcessor.h"

#include "dsp/parameters/ParameterRamp.h"
#include "dsp/parameters/ParameterText.h"
#include "dsp/maths/Random.h"
#include "processor/HostParameters.h"
#include "processor/HostState.h"
#include "processor/StateTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{
constexpr int timerPeriodMilliseconds = 16;
// More note positions than this in one block join the last segment.
constexpr size_t segmentCapacity = 512;

// A seed no other instance is likely to have.
std::uint32_t newRandomSeed()
{
    return (std::uint32_t) juce::Random::getSystemRandom().nextInt64();
}

// Whether plain is what the parameter holds once set to the normalised value of a point (the
// parameter keeps its values on its grid, in its own units: within rounding, or the same step).
bool isValueOfPoint (const juce::RangedAudioParameter& parameter, const HostParameters::PointTarget* target, float point, float plain) noexcept
{
    const auto pointPlain = target != nullptr ? target->plainOf (point) : parameter.convertFrom0to1 (point);
    return std::abs (pointPlain - plain) <= 1.0e-5f * std::max (1.0f, std::abs (pointPlain));
}

double hiResTenthsOfMilliseconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 10.0;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout (const ParameterList& parameters)
{
    auto layout = HostParameters::createParameterLayout (parameters);
    layout.add (HostParameters::createBypassParameter());
    return layout;
}
} // namespace

PluginProcessor::PluginProcessor (std::unique_ptr<DSPKernel> kernelToUse,
                                  std::unique_ptr<PresetManager> presetManagerToUse,
                                  const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      kernel (std::move (kernelToUse)),
      // The tree's records are not the history: editHistory records the user's changes only.
      parameterState (*this, &stepMarks, StateTree::rootType, createLayout (*kernel->parameters)),
      presetManager (std::move (presetManagerToUse)),
      timeOrigin (hiResTenthsOfMilliseconds())
{
    jassert (kernel != nullptr && kernel->parameters != nullptr && presetManager != nullptr);
    segments.reserve (segmentCapacity);
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameterState.getParameter (HostParameters::bypassId));
    jassert (bypassParameter != nullptr);

    for (auto* parameter : kernel->parameters->inOrder)
    {
        kernelLinks.push_back (std::make_unique<KernelParameterLink> (*this, juce::String (parameter->id), parameter->index));
        parameterState.addParameterListener (kernelLinks.back()->id, kernelLinks.back().get());
        kernel->setParameter (parameter->index, parameter->defaultValue, kernel->rampSamples.load());
    }

    editHistory = std::make_unique<UserEditHistory> (undoManager, stepMarks, stepMarksLock, getParameters());
    hostIndexOfKernel.assign (kernel->parameters->byIndex.size(), -1);
    std::vector<HostAutomation::Use> uses;
    for (auto* parameter : getParameters())
    {
        Parameter* linked = nullptr;
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr)
            for (auto* candidate : kernel->parameters->inOrder)
                if (ranged->paramID == juce::String (candidate->id))
                    linked = candidate;
        if (parameter == bypassParameter)
            bypassIndex = parameter->getParameterIndex();
        if (linked != nullptr && (size_t) linked->index < hostIndexOfKernel.size())
            hostIndexOfKernel[(size_t) linked->index] = parameter->getParameterIndex();
        auto& route = automated.emplace_back();
        if (linked != nullptr)
        {
            route.kernel = linked;
            route.host = ranged;
            route.target = HostParameters::pointTargetOf (*ranged);
            if (HostParameters::pointsGoAsNotes (*linked))
                route.notes.emplace (linked->minValue, linked->maxValue);
        }

        const bool ramps = linked != nullptr && ! linked->hasFlag (ParameterFlag::jump) && linked->holder.ramp != nullptr;
        uses.push_back (! ramps ? HostAutomation::Use::atCut
                                : kernel->followsPointsWithinCall (linked->index) ? HostAutomation::Use::inRamp
                                                                                  : HostAutomation::Use::inRampAtCut);
    }
    automation.prepare (uses);
    automatedCount = (int) automated.size();
    valueOfPoints = AudioMemory::Vector<std::atomic<float>> (uses.size());
    adapterHasTold = AudioMemory::Vector<std::atomic<bool>> (uses.size());
    for (size_t index = 0; index < uses.size(); ++index)
    {
        valueOfPoints[index].store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        adapterHasTold[index].store (false, std::memory_order_relaxed);
    }
    kernel->randomSeed.store (newRandomSeed(), std::memory_order_relaxed);

    // No exception may reach the host that creates the instance: the manager guards each of
    // its own steps, and a library that could not be built whole is still one to play with.
    try
    {
        presetManager->initialise (this, kernel.get(), copyPresetState());
    }
    catch (...)
    {
    }
    // The start-up preset is where the history begins.
    undoManager.clearUndoHistory();

    // Started last, so its first tick never meets a half-initialised preset library.
    startTimer (timerPeriodMilliseconds);
}

PluginProcessor::~PluginProcessor()
{
    stopTimer();
    cancelPendingUpdate();
    editHistory.reset();
    for (const auto& link : kernelLinks)
        parameterState.removeParameterListener (link->id, link.get());

    // The manager writes favourites only when this instance changed them, and
    // stops its category scan (which may call back into us) before we go.
    try
    {
        presetManager->saveFavourites();
    }
    catch (...)
    {
    }

    presetManager.reset();
}

void PluginProcessor::releaseResources()
{
    presetManager->stopCategoryScan();
}

//==============================================================================
const juce::String PluginProcessor::getName() const
{
    return JucePlugin_Name;
}

const juce::String PluginProcessor::getProgramName (int)
{
    const auto name = presetManager->getLoadedPresetName();
    return name.isNotEmpty() ? name : juce::String ("Default");
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    try
    {
        prepareKernel (sampleRate, maximumExpectedSamplesPerBlock);
    }
    catch (...)
    {
        // Silence rather than an exception into the host.
        prepared = false;
    }
}

void PluginProcessor::prepareKernel (double sampleRate, int)
{
    // The kernel works in single precision: keep the rate it can represent.
    const auto rate = (double) (float) sampleRate;
    const auto rampSamples = rampLengthForSampleRate (rate);
    jassert (rampSamples > 0);
    if (rampSamples == 0)
    {
        prepared = false;
        return;
    }

    // Only what is not part of a render (randomising the controls) draws from
    // this one; each instance's modulation has a generator of its own.
    TorvinDSP::seedRandom ((unsigned int) (juce::Time::currentTimeMillis() / 1000));

    const auto* mainOutput = getBus (false, 0);
    kernel->numChannels = mainOutput != nullptr ? mainOutput->getNumberOfChannels() : 0;
    kernel->sampleRate = rate;

    const auto nyquist = (float) (rate * 0.5);
    if (nyquist != kernel->nyquist)
    {
        kernel->nyquist = nyquist;
        kernel->inverseNyquist = 1.0f / nyquist;
    }

    kernel->rampSamples = rampSamples;
    kernel->parameters->rampSamples = rampSamples;
    // What the host sent before is no part of the next pass: its first points start no line.
    automation.restart();
    kernel->beginPoints();
    kernel->prepare();
    // What the first block would otherwise do on the audio thread.
    kernel->fillStandingRamps();

    bypass.prepare (kernel->numChannels, kernel->getMaximumLatencySamples(), rate);

    // Tell the host now, so it can compensate from the first block on.
    publishLatency();
    awaitingFirstRender = true;
    prepared = true;
}

// Inline: every point of a smoothed parameter comes this way.
inline void PluginProcessor::addKernelPoint (const HostAutomation::Change& change) noexcept
{
    const auto index = (size_t) change.parameterIndex;
    if ((unsigned) change.parameterIndex >= (unsigned) automatedCount || automated[index].kernel == nullptr)
        return;

    const auto& route = automated[index];
    const auto sample = (std::uint32_t) std::max (change.sample, 0);
    const auto line = (std::uint32_t) std::max (change.rampSamples, 0);
    if (route.notes)
    {
        // The kernel's ramp holds a logarithmic frequency as a note, and the
        // point's proportion of the range is one in notes: no way through Hz and back.
        kernel->addPoint (*route.kernel, route.notes->noteAt (change.value), sample, line, true);
        return;
    }
    kernel->addPoint (*route.kernel, HostParameters::plainValueOfPoint (*route.host, *route.kernel, change.value), sample, line);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    try
    {
        processHostBlock (buffer, midi);
    }
    catch (...)
    {
        buffer.clear();
        midi.clear();
    }
}

void PluginProcessor::processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (! prepared.load (std::memory_order_relaxed))
    {
        applyAutomationAtOnce();
        buffer.clear();
        midi.clear();
        return;
    }

    if (numSamples <= 0)
    {
        applyAutomationAtOnce();
        midi.clear();
        return;
    }

    updateTransportState();
    // Until the block's first bypass point, the bypass as it stood before the host set it to the last one.
    auto bypassed = automation.holds (bypassIndex) ? bypassBeforePoints : bypassParameter != nullptr && bypassParameter->get();
    const auto applyChange = [this, &bypassed] (const HostAutomation::Change& change) { applyAutomationChange (change, bypassed); };

    automation.schedule (numSamples);
    // The smoothed parameters' points act inside the kernel's calls, each on its sample.
    kernel->beginPoints();
    automation.forEachInRamp ([this] (const HostAutomation::Change& change) { addKernelPoint (change); });
    splitIntoSegments (midi, numSamples, segments);
    for (const auto& segment : segments)
    {
        handleMidiMessages (segment);
        for (auto start = segment.startSample; start < segment.endSample;)
        {
            // A stretch ends where the next change the kernel cannot take inside a call is due.
            const auto nextChange = automation.applyDue ((int) start, applyChange);
            if (awaitingFirstRender)
            {
                // Nothing was heard before this sample: whatever was set before it (a state,
                // text typed by the host, the block's points on this sample) stands at its
                // value from the first sample, however it reached the parameter and from which
                // thread. Later points act on their own samples.
                kernel->settleParameters();
                awaitingFirstRender = false;
            }
            // A point may change the latency (the algorithm, the intensity) from its sample on.
            const auto latency = reportLatency();
            const auto end = std::min<int64_t> ({ segment.endSample, start + maximumStretch, (int64_t) nextChange });
            const auto length = (int) (end - start);
            // The effect keeps running while bypassed, so switching back fades into a settled sound.
            bypass.storeInput (buffer, (int) start, length);
            processAudio (buffer, length, (int) start);
            bypass.apply (buffer, (int) start, length, latency, bypassed);
            start = end;
        }
    }
    // A change due on the next block's first sample, after this block's last call.
    automation.applyDue (INT_MAX, applyChange);
    automation.finish (numSamples);

    midi.clear();
    collectOutputMidi (midi);
}

void PluginProcessor::beginAutomationPoints (int numSamples) noexcept
{
    automation.begin (numSamples);
}

// Every point's way in, kept inline: a host sends one per automated parameter and block.
inline const PluginProcessor::AutomatedParameter* PluginProcessor::receivePoint (int parameterIndex, int sampleOffset, double value) noexcept
{
    // Called before the host sets the parameter to its last point: the bypass still stands as before.
    if (parameterIndex == bypassIndex && ! automation.holds (bypassIndex) && bypassParameter != nullptr)
        bypassBeforePoints = bypassParameter->get();

    // An unknown index is no parameter's: the block does not collect it either.
    const auto index = (size_t) parameterIndex;
    if ((unsigned) parameterIndex >= (unsigned) automatedCount)
        return nullptr;

    const auto& route = automated[index];
    if (automation.add (parameterIndex, sampleOffset, value))
    {
        if (route.kernel != nullptr)
            valueOfPoints[index].store ((float) value, std::memory_order_relaxed);
    }
    else
    {
        takePointNow (route, index, value);
    }
    return &route;
}

void PluginProcessor::takePointNow (const AutomatedParameter& route, size_t index, double value) noexcept
{
    // No block to place it in, or no room left: the kernel takes it now, ramped as any change.
    if (route.kernel == nullptr || ! std::isfinite (value))
        return;
    const auto normalised = (float) std::clamp (value, 0.0, 1.0);
    kernel->setParameter (route.kernel->index, route.host->convertFrom0to1 (normalised), kernel->rampSamples.load (std::memory_order_relaxed));
    valueOfPoints[index].store (normalised, std::memory_order_relaxed);
    reportLatency();
}

void PluginProcessor::receiveAutomationPoint (int parameterIndex, int sampleOffset, double value) noexcept
{
    receivePoint (parameterIndex, sampleOffset, value);
}

bool PluginProcessor::receiveLastAutomationPoint (int parameterIndex, int sampleOffset, double value) noexcept
{
    const auto* route = receivePoint (parameterIndex, sampleOffset, value);

    // Told of a value the parameter holds, the tree's adapter finds the plain value it knows
    // and returns, the undo history the value it knows, and the wrapper's controller ignores
    // what the wrapper sets itself: the points alone carry a move within a grid step.
    return route != nullptr && route->target != nullptr && adapterHasTold[(size_t) parameterIndex].load (std::memory_order_relaxed)
           && route->target->holds ((float) value);
}

void PluginProcessor::applyAutomationAtOnce() noexcept
{
    // No block to place the points in: each parameter takes its last one now.
    bool bypassed = false;
    automation.schedule (1);
    kernel->beginPoints();
    automation.forEachInRamp ([this] (const HostAutomation::Change& change) { addKernelPoint (change); });
    kernel->applyPointsNow();
    automation.applyDue (INT_MAX, [this, &bypassed] (const HostAutomation::Change& change) { applyAutomationChange (change, bypassed); });
    automation.finish (0);
    reportLatency();
}

const Parameter* PluginProcessor::kernelParameterOf (const HostAutomation::Change& change, float& plain) const noexcept
{
    const auto index = (size_t) change.parameterIndex;
    if (index >= automated.size() || automated[index].kernel == nullptr)
        return nullptr;

    const auto& route = automated[index];
    plain = HostParameters::plainValueOfPoint (*route.host, *route.kernel, change.value);
    return route.kernel;
}

void PluginProcessor::applyAutomationChange (const HostAutomation::Change& change, bool& bypassed) noexcept
{
    if (change.parameterIndex == bypassIndex)
    {
        bypassed = change.value >= 0.5f;
        return;
    }

    // A parameter that jumps takes the point's value on its sample.
    float plain = 0.0f;
    if (const auto* kernelParameter = kernelParameterOf (change, plain))
        kernel->setParameter (kernelParameter->index, plain, 0);
}

void PluginProcessor::updateTransportState() noexcept
{
    // The positions are this block's or none: the kernel then runs on its own count.
    auto& transport = kernel->transport;
    transport.hasPpqPosition = false;
    transport.hasTimeInSamples = false;
    // When this call came: a host that stops calling while its transport
    // stands shows the kernel no stop, only a pause before the next pass.
    transport.callSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;

    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    // Only what the host supplies, and only values the kernel can work with.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        transport.bpm = *bpm;
    if (const auto signature = position->getTimeSignature(); signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
    {
        transport.timeSigNumerator = (double) signature->numerator;
        transport.timeSigDenominator = (std::int32_t) signature->denominator;
    }
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
    {
        transport.ppqPosition = *ppq;
        transport.hasPpqPosition = true;
    }
    if (const auto samples = position->getTimeInSamples(); samples.hasValue())
    {
        transport.timeInSamples = (double) *samples;
        transport.hasTimeInSamples = true;
    }
    if (const auto loop = position->getLoopPoints(); loop.hasValue() && std::isfinite (loop->ppqStart) && std::isfinite (loop->ppqEnd))
    {
        transport.loopStartPpq = loop->ppqStart;
        transport.loopEndPpq = loop->ppqEnd;
    }
    transport.isPlaying = position->getIsPlaying();
}

int PluginProcessor::reportLatency() noexcept
{
    const auto latency = kernel->getLatencySamples();
    if (latency != publishedLatency.load (std::memory_order_relaxed))
        latencyDue.store (true, std::memory_order_relaxed);
    return latency;
}

void PluginProcessor::publishLatency()
{
    const auto latency = kernel->getLatencySamples();
    publishedLatency.store (latency, std::memory_order_relaxed);
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return bypassParameter;
}

void PluginProcessor::handleMidiMessages (const MidiSegment& segment) noexcept
{
    const auto now = hiResTenthsOfMilliseconds() - timeOrigin;
    for (auto it = segment.firstEvent; it != segment.endEvent; ++it)
    {
        const auto event = *it;
        // The kernel reads as many bytes as the status byte announces.
        if (event.numBytes < 1 || event.numBytes < juce::MidiMessage::getMessageLengthFromFirstByte (event.data[0]))
            continue;

        kernel->handleMidiEvent (event.data, (std::int64_t) ((double) event.samplePosition + now), event.samplePosition);
    }
}

void PluginProcessor::resetNotes()
{
    kernel->reset();
}

void PluginProcessor::collectOutputMidi (juce::MidiBuffer&) noexcept {}

//==============================================================================
void PluginProcessor::parameterChanged (std::int32_t kernelIndex, float newValue)
{
    // The host setting a parameter to the last of the points it handed over: the points
    // give the kernel that value, each on its own sample, and the block tells its latency.
    const auto hostIndex = kernelIndex >= 0 && (size_t) kernelIndex < hostIndexOfKernel.size() ? hostIndexOfKernel[(size_t) kernelIndex] : -1;
    if (hostIndex >= 0)
        adapterHasTold[(size_t) hostIndex].store (true, std::memory_order_relaxed);
    const auto pointValue = hostIndex >= 0 ? valueOfPoints[(size_t) hostIndex].exchange (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed)
                                           : std::numeric_limits<float>::quiet_NaN();
    const bool fromPoints = ! std::isnan (pointValue) && isValueOfPoint (*automated[(size_t) hostIndex].host, automated[(size_t) hostIndex].target, pointValue, newValue);
    if (! fromPoints)
    {
        kernel->setParameter (kernelIndex, newValue, kernel->rampSamples.load (std::memory_order_relaxed));

        // A host reads the latency whenever it likes (an export reads it before its first block),
        // so a change that moves it is told at once. Before the first prepare the rate is not
        // known: prepare tells it then.
        if (prepared.load (std::memory_order_relaxed))
            publishLatency();
    }

    presetManager->markModified();
}

void PluginProcessor::randomizeParameters()
{
    undoManager.beginNewTransaction();
    for (const auto& drawn : kernel->randomizeParameters())
        if (drawn.parameter != nullptr)
            if (auto* parameter = parameterState.getParameter (juce::String (drawn.parameter->id)))
                HostParameters::setPlainValueNotifyingHost (*parameter, drawn.value);
    undoManager.beginNewTransaction();
}

void PluginProcessor::timerCallback()
{
    // Host automation changed the latency inside a process call: the host hears of it here.
    if (latencyDue.exchange (false, std::memory_order_relaxed) && prepared.load (std::memory_order_relaxed))
        publishLatency();
    closeUndoTransaction();
}

void PluginProcessor::closeUndoTransaction()
{
    // A gesture left open (an editor closed mid-drag) must not let one transaction grow without end.
    constexpr int longestTransaction = 4096;
    const auto actions = undoManager.getNumActionsInCurrentTransaction();
    const auto held = editHistory->isGestureOpen() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    if (actions > 0 && (! held || actions >= longestTransaction))
        undoManager.beginNewTransaction();

    // The tree records every change of its values in stepMarks, the host's automation among
    // them: kept, they would grow for as long as the host automates. Between gestures nothing
    // there is needed: an empty stepMarks makes the next change of the user's a new step, as
    // the transaction closed above does.
    const juce::ScopedLock sl (stepMarksLock);
    const auto marks = stepMarks.getNumActionsInCurrentTransaction();
    if (marks > 0 && (! held || marks >= longestTransaction))
        stepMarks.clearUndoHistory();
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    try
    {
        writeState (destination);
    }
    catch (...)
    {
        // Nothing half-written: the host keeps no state rather than a broken one.
        destination.reset();
    }
}

void PluginProcessor::writeState (juce::MemoryBlock& destination)
{
    // The copy first writes the values set since the last flush into the tree, recording
    // them in stepMarks, which the message thread may be using.
    juce::ValueTree state;
    {
        const juce::ScopedLock sl (stepMarksLock);
        state = parameterState.copyState();
    }
    auto preset = presetManager->describeForHostState (state);
    {
        // A state restored off the message thread whose preset part is still to come: its own,
        // modified also where the host moved a parameter since.
        const juce::ScopedLock sl (pendingRestoreLock);
        if (pendingRestore != nullptr)
            preset = { pendingRestore->getStringAttribute (StateTree::presetNameAttribute),
                       pendingRestore->getBoolAttribute (StateTree::modifiedAttribute)
                           || PresetManager::valuesDiffer (pendingRestoreValues, state) };
    }
    state.setProperty (StateTree::presetNameAttribute, preset.name.isNotEmpty() ? preset.name : juce::String ("Default"), nullptr);
    state.setProperty (StateTree::modifiedAttribute, preset.modified, nullptr);
    state.setProperty (StateTree::randomSeedAttribute, (juce::int64) kernel->randomSeed.load (std::memory_order_relaxed), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host may call from a thread of its own (on Linux the framework runs a message thread of
    // its own while no editor is open) while it holds the message thread itself: a restore that
    // waited for the message thread could wait for ever. Off it, the tree, its undo records and
    // the preset library, which the message thread's timers and the editor use, are left to it.
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    try
    {
        if (messages == nullptr || messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
            readState (data, sizeInBytes);
        else
            readStateOffMessageThread (data, sizeInBytes);
    }
    catch (...)
    {
        // What was applied before the failure stays; the instance goes on working.
    }
}

void PluginProcessor::readState (const void* data, int sizeInBytes)
{
    const auto element = HostState::parseBlock (data, sizeInBytes);
    if (element == nullptr || ! replaceParameterState (*element))
        return;

    // A state from before seeds were kept (or with an unusable one) gets a
    // new seed, which the next save keeps.
    std::uint32_t seed = 0;
    if (! HostState::parseRandomSeed (element->getStringAttribute (StateTree::randomSeedAttribute), seed))
        seed = newRandomSeed();
    kernel->randomSeed.store (seed, std::memory_order_relaxed);

    {
        // This restore comes after any made off the message thread: theirs is no longer due.
        const juce::ScopedLock sl (pendingRestoreLock);
        pendingRestore.reset();
        pendingRestoreValues = {};
    }
    restorePresetOf (*element, parameterState.copyState());
}

void PluginProcessor::readStateOffMessageThread (const void* data, int sizeInBytes)
{
    auto element = HostState::parseBlock (data, sizeInBytes);
    if (element == nullptr || ! element->hasTagName (StateTree::rootType.toString()))
        return;

    // The parameters' values are atomic: they count now, for the audio and a host reading them
    // back; the message thread writes them into the tree at its next flush. What the restore
    // applied is kept as it applied it: the host may move a parameter again before the message
    // thread takes the preset part.
    kernel->dirty = true;
    juce::ValueTree applied (StateTree::rootType);
    for (const auto& [id, plain] : HostState::restoredValues (*element, parameterState))
        if (auto* parameter = parameterState.getParameter (id))
        {
            const auto normalised = parameter->convertTo0to1 (plain);
            if (parameter->getValue() != normalised)
                parameter->setValueNotifyingHost (normalised);
            if (id != HostParameters::bypassId) // the host's, not the preset's
                applied.appendChild (juce::ValueTree (StateTree::parameterType, { { StateTree::idAttribute, id },
                                                                                 { StateTree::valueAttribute, parameter->convertFrom0to1 (normalised) } }),
                                     nullptr);
        }

    std::uint32_t seed = 0;
    if (! HostState::parseRandomSeed (element->getStringAttribute (StateTree::randomSeedAttribute), seed))
        seed = newRandomSeed();
    kernel->randomSeed.store (seed, std::memory_order_relaxed);

    {
        const juce::ScopedLock sl (pendingRestoreLock);
        pendingRestore = std::move (element);
        pendingRestoreValues = applied;
    }
    triggerAsyncUpdate();
}

void PluginProcessor::handleAsyncUpdate()
{
    std::unique_ptr<juce::XmlElement> element;
    juce::ValueTree values;
    {
        const juce::ScopedLock sl (pendingRestoreLock);
        element = std::move (pendingRestore);
        values = std::exchange (pendingRestoreValues, {});
    }
    if (element != nullptr)
        restorePresetOf (*element, values);
}

void PluginProcessor::restorePresetOf (const juce::XmlElement& element, const juce::ValueTree& restoredValues)
{
    presetManager->restoreFromHostState (element, restoredValues, { element.getStringAttribute (StateTree::presetNameAttribute),
                                                    element.getBoolAttribute (StateTree::modifiedAttribute) });
}

bool PluginProcessor::replaceParameterState (const juce::XmlElement& element)
{
    if (! element.hasTagName (StateTree::rootType.toString()))
        return false;

    auto tree = HostState::makeRestoredTree (element, parameterState);
    kernel->dirty = true;
    {
        // The new tree's listeners may record a user's change in stepMarks while the tree's
        // lock is held: this lock first, as a save takes them.
        const juce::ScopedLock sl (stepMarksLock);
        parameterState.replaceState (tree);
    }

    // The tree holds what each parameter took of its value (on the parameter's grid), also
    // where that left the parameter as it was: a saved value is one an undo can come back to.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto child = parameterState.state.getChildWithProperty (StateTree::idAttribute, ranged->paramID); child.isValid())
                child.setProperty (StateTree::valueAttribute, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
    return true;
}

//==============================================================================
void PluginProcessor::applyPresetState (juce::ValueTree state)
{
    // The bypass belongs to the host's session, not to the sound: keep it.
    state.removeChild (state.getChildWithProperty (StateTree::idAttribute, HostParameters::bypassId), nullptr);
    if (bypassParameter != nullptr)
        state.appendChild (juce::ValueTree (StateTree::parameterType,
                                            { { StateTree::idAttribute, HostParameters::bypassId },
                                              { StateTree::valueAttribute, bypassParameter->get() ? 1.0f : 0.0f } }),
                           nullptr);

    // A load is one undo step, recorded as the parameters hold its values (on their grid).
    undoManager.beginNewTransaction();
    if (const auto xml = state.createXml())
    {
        const HostParameters::ScopedUserEdit edit;
        replaceParameterState (*xml);
    }
    undoManager.beginNewTransaction();
}

ParameterList* PluginProcessor::getParameterList()
{
    return kernel->parameters.get();
}

juce::ValueTree PluginProcessor::copyState()
{
    return copyPresetState();
}

juce::ValueTree PluginProcessor::copyPresetState()
{
    auto state = parameterState.copyState();
    state.removeChild (state.getChildWithProperty (StateTree::idAttribute, HostParameters::bypassId), nullptr);
    return state;
}

//==============================================================================
float PluginProcessor::getParameterValue (int index) const
{
    const auto* parameter = kernel->parameters->getParameter (index);
    if (parameter == nullptr)
        return 0.0f;

    const auto* value = parameterState.getRawParameterValue (juce::String (parameter->id));
    return value != nullptr ? value->load() : 0.0f;
}

bool PluginProcessor::isParameterId (const juce::String& id, int index) const
{
    const auto* record = kernel->parameters->get (index);
    return record != nullptr && record->id == id.toStdString();
}
