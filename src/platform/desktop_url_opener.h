#pragma once

#include "platform/url_opener.h"

// The platform's own way of opening an address (QDesktopServices): the default browser.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
