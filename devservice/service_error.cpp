/*
 * Named codes are mapped first; other codes fall into ranges, so 40201 and 40202 give 402, 40100
 * gives 400, and 50000 gives 500.
 */
#include "service_error.h"

int ServiceError::httpStatusFor(int code)
{
    switch (code) {
    case 0: return 200;
    case kBadCredentials: return 401;
    case kNotFound: return 404;
    case kInvalidInput: return 400;
    case kAlreadyRegistered: return 409;
    case kTooManyAttempts: return 429;
    default: break;
    }
    if (code >= 40200 && code < 40300)
        return 402;
    if (code >= 40000 && code < 50000)
        return 400;
    return 500;
}
