#pragma once
// Looks of the overlay panels' controls that the widget style would otherwise change: fixed
// row heights in the lists and group boxes without a tint inside.

class QAbstractItemView;
class QGroupBox;

/// Every row of `view` `pixels` high; the view's own delegate still paints the rows.
void setRowHeight(QAbstractItemView *view, int pixels);
/// Draws the frame of `box` without the style's tint inside, so the inside shows the parent's
/// colour like the opaque labels in it.
void clearGroupBoxTint(QGroupBox *box);
