#pragma once
// Texts wider than the control that shows them, in a widget tree as it is laid out: a label cut
// or ended in an ellipsis, a button whose caption needs more room than it has, a list box entry
// that would not fit the box, the hint of an empty text field. Each as "object name: text
// needed>room".
#include <QStringList>

class QWidget;

QStringList ClippedTexts(QWidget* root);
