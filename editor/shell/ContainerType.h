#pragma once

#include <cstdint>

// The kinds of parameter container a control descriptor asks for (its
// typeCode). Designs and their records store these numbers: never renumber.
namespace ContainerType
{
enum Code : std::int32_t
{
    fader = 0,
    doubleSlider = 1,
    knob = 2,
    waveformKnob = 3,
    onOff = 4,
    onOffGroup = 5,
    bitFlags = 6,
    simpleButton = 7,
    xyPad = 8,
    freezeXYPad = 9,
    xyMidiPad = 10,
    filter = 11,
    doubleFilter = 12,
    radio = 13,
    peakMeter = 14,
    led = 15,
    dropdown = 16,
    oscilloscope = 17,
    granulizer = 18,
    stepSequencer = 19,
    curveSequencer = 20,
    waveshaper = 21,
    phaserDisplay = 22,
    modeDependent = 23, // controls that change with a mode parameter
    envelope = 24, // envelope faders
    wings = 25,
    wavetable = 26,
    tableWaveshaper = 27,
    simpleCurve = 28,
    compressor = 29,
    multibandCompressor = 30,
    doubleCompressor = 31,
    sampleView = 32
};

// No control: a descriptor with this code gets no container.
inline constexpr std::int32_t none = -1;
} // namespace ContainerType
