#pragma once

#include "editor/items/StrokeItem.h"

// A thin stroke with square ends.
class PenItem : public StrokeItem
{
public:
    using StrokeItem::StrokeItem;
};
