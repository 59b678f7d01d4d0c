#pragma once

// Generate Email: asks the backend to send one e-mail event for a purchase
// order (optionally for chosen lines of it) or for a company. The lines are
// kept with the order they were fetched for, and a send for an order takes
// that order's number, so lines never travel with another order.

#include "features/admin/frame/admin_service.h"

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class GenerateEmailMode { po, company };
enum class GenerateEmailEventType { sellerPo, buyerPo, buyerInvoice, accountStatement };

QString generateEmailEventWire(GenerateEmailEventType type);
QString generateEmailEventLabel(GenerateEmailEventType type);
GenerateEmailMode generateEmailEventMode(GenerateEmailEventType type);
std::vector<GenerateEmailEventType> generateEmailEventsFor(GenerateEmailMode mode);

struct GenerateEmailPoLine {
    QString purchaseOrderLineId;
    qint64 poLine = 0;
    bool operator==(const GenerateEmailPoLine&) const = default;
};

struct GenerateEmailMessage {
    QString message;
    bool operator==(const GenerateEmailMessage&) const = default;
};
struct GenerateEmailFailure {
    QString message;
    bool operator==(const GenerateEmailFailure&) const = default;
};
using GenerateEmailResult = std::variant<GenerateEmailMessage, GenerateEmailFailure>;

struct GenerateEmailRequest {
    GenerateEmailEventType event = GenerateEmailEventType::buyerPo;
    std::optional<QString> companyId;
    QString poNumber;
    std::optional<std::vector<QString>> poLineIds;
    QString to;
    QString cc;
    QString bcc;
};

// ";"-separated addresses as the backend's ","-separated list.
QString generateEmailCommaSeparated(const QString& text);

class GenerateEmailService {
public:
    explicit GenerateEmailService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<GenerateEmailResult> sendEmail(GenerateEmailRequest request) const;
    QCoro::Task<std::vector<GenerateEmailPoLine>> getPoDetails(QString poNumber) const;
    static Json requestBody(const GenerateEmailRequest& request);

private:
    ApiClient m_client;
};

struct GenerateEmailSendState {
    bool busy = false;
    std::optional<GenerateEmailResult> result;
    bool operator==(const GenerateEmailSendState&) const = default;
};

class GenerateEmailActionController : public Notifier<GenerateEmailSendState> {
public:
    explicit GenerateEmailActionController(const GenerateEmailService& service) : m_service(service) {}
    QCoro::Task<void> send(GenerateEmailRequest request);
    void clear();

private:
    const GenerateEmailService& m_service;
};

struct GenerateEmailPoDetailsState {
    bool fetched = false; // false: nothing asked since start or the last clear
    bool loading = false;
    QString poNumber;     // the order the lines (or the error) belong to
    std::vector<GenerateEmailPoLine> lines;
    std::optional<QString> error;
    bool operator==(const GenerateEmailPoDetailsState&) const = default;
};

class GenerateEmailPoDetailsController : public Notifier<GenerateEmailPoDetailsState> {
public:
    explicit GenerateEmailPoDetailsController(const GenerateEmailService& service) : m_service(service) {}
    // A later fetch wins; an earlier one that ends afterwards is dropped.
    QCoro::Task<void> fetch(QString poNumber);
    void clear();

private:
    const GenerateEmailService& m_service;
    int m_generation = 0;
};

extern const Provider<GenerateEmailService> generateEmailServiceProvider;
extern const Provider<GenerateEmailActionController> generateEmailActionProvider;
extern const Provider<GenerateEmailPoDetailsController> generateEmailPoDetailsProvider;

} // namespace ferrolyn
