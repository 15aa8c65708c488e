#pragma once

#include "order_service.h"

#include <QString>

// The development payment gateway's pages, opened in the user's browser for "epay" orders.
namespace PaymentPage {
QString checkout(const OrderService::PageView &order);
QString done(const OrderService::PageView &order);
QString notFound();
} // namespace PaymentPage
