#pragma once

#include <QString>
#include <exception>

class AppLocalizations;
class ApiException;

// The one mapping from a failure to the sentence a screen shows, in the language of the catalogue
// passed in. A service failure is read by its business code and message; anything else by its
// kind. Never throws: an unknown or empty failure gives the generic text.
QString friendlyError(const AppLocalizations &l10n, const std::exception_ptr &error) noexcept;
QString friendlyError(const AppLocalizations &l10n, const std::exception &error) noexcept;

// The service-failure part of friendlyError.
QString fromApi(const AppLocalizations &l10n, const ApiException &error);
