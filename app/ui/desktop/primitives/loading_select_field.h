#pragma once

// Stands in for a select field whose options are still loading: a disabled
// text field showing "<label> — loading…" with a small spinner.

#include "ui/desktop/primitives/form_input_field.h"

#include <QWidget>

namespace ferrolyn {

class CircularSpinner;

// "<label> — loading…"
QString loadingSelectHint(const QString& label);

class LoadingSelectField : public QWidget {
    Q_OBJECT
public:
    // `width` in base units.
    LoadingSelectField(const QString& label, double width, QWidget* parent = nullptr);

    FormInputField* field() const { return m_field; }
    CircularSpinner* spinner() const { return m_spinner; }

private:
    void applyScale();
    double m_width;
    TextController m_controller;
    FocusHandle m_focus;
    FormInputField* m_field;
    CircularSpinner* m_spinner;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
