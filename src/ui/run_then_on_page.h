#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>
#include <utility>

#include "ui/call_pool.h"

namespace railgrab {

// The pool for the window's service calls: 32 threads, so that a click never waits behind
// calls that hang in requests for their 30 s. It lives until the process ends.
CallPool& WindowCallPool();

// The one way from a page to a blocking call and back: runs `call` on a pool thread and hands
// its result to `deliver` on the thread `page` lives on, the window thread. The watcher that
// delivers is the page's child, so a result for a page that is gone is dropped. `call` must
// touch neither widgets nor the page; it gets copies of what it needs. Returns false when no
// thread could be started: the call does not run, nothing is delivered, and the page gives
// back whatever it locked for the call.
template <class Call, class Deliver>
bool RunThenOnPage(CallPool& pool, QObject* page, Call call, Deliver deliver) {
    using Result = std::invoke_result_t<Call&>;
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(page);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, deliver = std::move(deliver)]() mutable {
                         Result result = watcher->future().takeResult();
                         watcher->deleteLater();
                         deliver(std::move(result));
                     });
    watcher->setFuture(promise->future());
    promise->start();
    const bool started = pool.Start([promise, call = std::move(call)]() mutable {
        promise->addResult(call());
        promise->finish();
    });
    // The watcher goes before the promise: a promise that ends unfinished reports a finish.
    if (!started) delete watcher;
    return started;
}

template <class Call, class Deliver>
bool RunThenOnPage(QObject* page, Call call, Deliver deliver) {
    return RunThenOnPage(WindowCallPool(), page, std::move(call), std::move(deliver));
}

}  // namespace railgrab
