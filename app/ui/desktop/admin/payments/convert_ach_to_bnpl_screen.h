#pragma once

// "Convert ACH Order To BNPL Order": the open cash-in-advance POs in a
// picker; a confirmed choice is converted by the backend, and the list loads
// again so the converted PO drops out.

#include "features/admin/payments/convert_ach_to_bnpl.h"

#include <QWidget>

class QLabel;

namespace ferrolyn {

class AdminPoPickerForm;
class CircularSpinner;
class ScreenRegistry;

class ConvertAchToBnplScreen : public QWidget {
    Q_OBJECT
public:
    explicit ConvertAchToBnplScreen(ConvertAchToBnplService service, QWidget* parent = nullptr);

    void reload();
    // Asks, then converts `poNumber`.
    void convert(const QString& poNumber);
    AdminPoPickerForm* form() const { return m_form; }
    QLabel* errorLabel() const { return m_error; }
    const std::vector<OpenConvertPo>& offered() const { return m_offered; }
    bool converting() const { return m_converting; }

signals:
    void loaded();
    void outcomeShown(bool ok, const QString& message);

private:
    ConvertAchToBnplService m_service;
    AdminPoPickerForm* m_form = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QLabel* m_error = nullptr;
    std::vector<OpenConvertPo> m_offered;
    bool m_converting = false;
    int m_generation = 0;
};

void registerConvertAchToBnplScreen(ScreenRegistry& screens);

} // namespace ferrolyn
