#pragma once

#include "editor/shell/DesignRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParameterBase;
class ParameterList;
class UIContainer;

// Turns a control descriptor into a parameter container: picks the class by
// the type code and casts the parameters to what it takes. The result is
// neither attached nor placed. A descriptor the class cannot be built from
// (a code not served, too few linked parameters or item texts, a linked
// index outside the parameter list) gives null and a log line naming the
// design error; nothing throws. Message thread.
class ContainerBuilder
{
public:
    ContainerBuilder() = default;
    virtual ~ContainerBuilder() = default;

    ContainerBuilder (const ContainerBuilder&) = delete;
    ContainerBuilder& operator= (const ContainerBuilder&) = delete;

    // Every code 0..32: 0 fader, 1 double slider, 2 knob, 3 waveform knob,
    // 4 on/off, 5 on/off group, 6 bit flags, 7 simple button, 8 XY pad,
    // 9 freeze XY pad, 10 XY MIDI pad, 11 filter, 12 double filter, 13 radio,
    // 14 peak meter, 15 LED, 16 drop-down list, 17 oscilloscope, 18 granulizer,
    // 19 step sequencer, 20 curve sequencer, 21 waveshaper, 22 phaser display,
    // 23 mode-dependent controls, 24 envelope faders, 25 wings, 26 wavetable,
    // 27 table waveshaper, 28 simple curve, 29 compressor, 30 multiband
    // compressor, 31 double compressor, 32 sample view.
    virtual std::unique_ptr<UIContainer> build (ParameterBase* parameter,
                                                std::string label,
                                                std::int32_t typeCode,
                                                std::vector<ParameterBase*> linked,
                                                std::vector<std::string> itemTexts,
                                                std::vector<float> values);

    // The container of the descriptor at index, with its main and linked
    // parameters taken from the list by index (an index outside it gives null).
    std::unique_ptr<UIContainer> build (const ControlDescriptor& descriptor, std::int32_t index, const ParameterList& parameters);
};
