#pragma once
// The main thread as Qt's event loop: posted work runs as a queued call on
// the application object, in posting order.

#include "platform/MainThreadExecutor.h"

namespace orvanta {

class QtMainThread final : public platform::MainThreadExecutor {
public:
    // Needs the application object to exist.
    void post(std::function<void()> work) override;
};

}  // namespace orvanta
