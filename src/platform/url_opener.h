#pragma once

#include <QUrl>

// Opens a web address in the user's default browser. Pages hold it through the root, so a test
// can put a recording opener in its place.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed to the browser.
    virtual bool open(const QUrl &url) = 0;
};
