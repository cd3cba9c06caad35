#pragma once

#include <gtest/gtest.h>

#include "dsp/kernel/DSPKernel.h"

#include <cmath>
#include <vector>

// Every drawn value lies in its parameter's host range, and integer and
// on/off kinds draw whole numbers.
inline void expectDrawnValuesValid (const std::vector<RandomParameterValue>& drawn)
{
    for (const auto& [parameter, value] : drawn)
    {
        SCOPED_TRACE (parameter->id);
        EXPECT_GE (value, parameter->minValue);
        EXPECT_LE (value, parameter->maxValue);
        if (parameter->kind == ParameterKind::integer || parameter->kind == ParameterKind::onOff)
        {
            EXPECT_EQ (value, std::round (value));
        }
    }
}
