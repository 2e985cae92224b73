#pragma once

#include "editor/items/StrokeItem.h"

// A broad stroke with round ends.
class BrushItem : public StrokeItem
{
public:
    using StrokeItem::StrokeItem;
};
