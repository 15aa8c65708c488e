/*
 * Builds whole HTML pages for the development payment flow. frame wraps caller-built markup in one
 * fixed styled card and escapes only the title, so every piece of order data must already be
 * escaped by details or by the caller. checkout shows either the already-paid state or a form that
 * posts to /pay/<id>/confirm. done shows the details with a paid note, and notFound shows no order
 * at all.
 */
#include "payment_page.h"

#include <QUrl>

namespace PaymentPage {

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString frame(const QString &title, const QString &content)
{
    // The two-argument arg fills %1 and %2 in one pass, so a title or content that itself contains
    // "%2" is not replaced a second time.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>"
               "body{font-family:system-ui,sans-serif;background:#f4f6fb;margin:0;padding:48px "
               "16px;color:#1b1f2a}"
               ".card{max-width:420px;margin:0 auto;background:#fff;border-radius:16px;padding:28px;"
               "box-shadow:0 8px 24px rgba(20,40,90,.08)}"
               "h1{font-size:20px;margin:0 0 4px}.note{color:#5b6784;font-size:13px;margin:0 0 20px}"
               "dl{display:grid;grid-template-columns:auto 1fr;gap:8px 16px;margin:0 0 24px}"
               "dt{color:#5b6784}dd{margin:0;font-weight:600}"
               "button{width:100%;padding:14px;border:0;border-radius:12px;background:#1557f0;color:#fff;"
               "font-size:16px;cursor:pointer}.ok{color:#1a9b5b;font-weight:600}"
               "</style></head><body><div class=\"card\">%2</div></body></html>\n")
        .arg(esc(title), content);
}

QString details(const OrderService::PageView &order)
{
    // Every order field, the formatted amount included, is HTML-escaped before it enters the list.
    return QStringLiteral("<dl><dt>Order</dt><dd>%1</dd><dt>Plan</dt><dd>%2</dd>"
                          "<dt>Amount</dt><dd>%3 %4</dd></dl>")
        .arg(esc(order.orderNo), esc(order.planName), esc(order.amount), esc(order.currency));
}

} // namespace

QString checkout(const OrderService::PageView &order)
{
    // A paid order gets no form, so reopening the link cannot post a second confirmation from this
    // page.
    if (order.paid) {
        return frame(QStringLiteral("Order paid"),
                     QStringLiteral("<h1>Tavrin Pay</h1><p class=\"note\">Development payment page</p>")
                         + details(order)
                         + QStringLiteral("<p class=\"ok\">This order is already paid.</p>"));
    }
    // The id is a plain number, but it goes into an attribute: encode it all the same.
    const QString action = QStringLiteral("/pay/") + QString::fromLatin1(QUrl::toPercentEncoding(order.id))
        + QStringLiteral("/confirm");
    // The action path is first percent-encoded as a URL part and then HTML-escaped as an attribute
    // value, the two encodings applied in that order.
    return frame(QStringLiteral("Pay order"),
                 QStringLiteral("<h1>Tavrin Pay</h1><p class=\"note\">Development payment page: "
                                "no money is moved.</p>")
                     + details(order)
                     + QStringLiteral("<form method=\"post\" action=\"%1\"><button type=\"submit\" "
                                      "id=\"pay\">Pay</button></form>")
                           .arg(esc(action)));
}

QString done(const OrderService::PageView &order)
{
    return frame(QStringLiteral("Payment received"),
                 QStringLiteral("<h1>Payment received</h1><p class=\"note\">You can return to the app; "
                                "Premium activates automatically.</p>")
                     + details(order) + QStringLiteral("<p class=\"ok\">Paid</p>"));
}

QString notFound()
{
    return frame(QStringLiteral("Order not found"),
                 QStringLiteral("<h1>Order not found</h1><p class=\"note\">This payment link is not "
                                "valid.</p>"));
}

} // namespace PaymentPage
