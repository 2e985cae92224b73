#pragma once

#include "editor/items/StrokeItem.h"

// The marker: a flat-ended stroke painted at half opacity as a whole, so it does not darken
// where it crosses itself.
class HighlightItem : public StrokeItem
{
public:
    using StrokeItem::StrokeItem;
};
