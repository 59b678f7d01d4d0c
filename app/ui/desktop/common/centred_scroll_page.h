#pragma once

// The body of a full-page screen: a frameless scroll area whose content centres
// one card, 24 units clear above and below. Neither the viewport nor the body
// fills its background, so the page colour shows through.

#include <QString>

#include <functional>

class QScrollArea;
class QWidget;

namespace ferrolyn {

// `makeCard` builds the card as a child of the body it is given.
QScrollArea* makeCentredScrollPage(QWidget* parent, const QString& objectName,
                                   const std::function<QWidget*(QWidget* body)>& makeCard);

} // namespace ferrolyn
