#pragma once

#include "ui/containers/XYControlContainer.h"
#include "ui/views/FilterView.h"

// A filter's cutoff (X) and resonance (Y) on a FilterView: the XY container
// under a type of its own.
class FilterContainer : public XYControlContainer<FilterView>
{
public:
    using XYControlContainer<FilterView>::XYControlContainer;
};
