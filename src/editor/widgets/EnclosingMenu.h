#pragma once

class QWidget;

// Widgets that sit in a drop-down menu close it once they have done their job.
namespace EnclosingMenu {
// Closes the menu that holds the widget, if there is one.
void close(QWidget *widget);
} // namespace EnclosingMenu
