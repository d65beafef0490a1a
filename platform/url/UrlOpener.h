// The platform's URL opener: hands a web address (or the store's rating page) to whatever the
// desktop opens addresses with. It takes only three forms: http://…, https://… and
// market://details?id=ID, the last turned into the configured store web page with ID checked
// against what a store identifier may hold (letters, digits, '_' and '.', no segment empty or
// starting with a digit). Everything else is refused, and logged.
// Limits: nothing is told of what the opener did with the address (it is not waited for); a
// refusal or an opener that could not be started is the only failure a caller sees.
// It answers nothing on the mailbox, so it is a plain engine system rather than a Service.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/System.h"

namespace platform {

enum class UrlFailure {
    None,
    NotAllowed,        // not http, https or market://details?id=
    BadStoreId,        // market://details?id= with an identifier a store would not hold
    NoStorePage,       // a market:// address and no store page configured to show it on
    OpenerNotStarted,  // the opener command could not be started
};
const char* FailureName(UrlFailure failure);

// What an address turns into: the address to open, or why not.
struct UrlTarget {
    UrlFailure failure = UrlFailure::None;
    std::string address;
};

// Checks `address` and maps market://details?id=ID to `storePage` with its "{0}" replaced by ID
// (an empty `storePage`, or one that is not itself http or https, refuses it).
UrlTarget ResolveAddress(std::string_view address, std::string_view storePage);
// A store identifier: dot-separated segments of letters, digits and '_', none empty or
// starting with a digit.
bool IsStoreId(std::string_view id);

class UrlOpener : public engine::System {
public:
    // Main loop. Returns at once; the failure is also logged.
    virtual UrlFailure Open(std::string_view address) = 0;
};

}  // namespace platform
