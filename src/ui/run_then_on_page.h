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
// delivers is the page's child, so a result for a page that is gone is dropped. `deliver` runs
// once at most, also when it opens a modal box; a call that the pool drops unrun (only when the
// pool itself goes) delivers nothing. `call` must touch neither widgets nor the page; it gets
// copies of what it needs. Returns false when no thread could be started: the call does not
// run, nothing is delivered, and the page gives back whatever it locked for the call.
template <class Call, class Deliver>
bool RunThenOnPage(CallPool& pool, QObject* page, Call call, Deliver deliver) {
    using Result = std::invoke_result_t<Call&>;
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(page);
    // Exactly one delivery per call, whatever the threads and nested event loops do. The watcher
    // can report `finished` again: a promise that ends unfinished reports a finish of its own,
    // and a delivery that opens a modal box runs a nested event loop in which the watcher, whose
    // deletion waits for the outer loop, is still there to pass that report on. So the first
    // report cuts the watcher off before anything else runs. The result is copied with result():
    // takeResult() would leave the future unfinished, so that the pool thread's late release of
    // the promise would report a second finish over an empty result store.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, deliver = std::move(deliver)]() mutable {
                         Deliver deliverOnce = std::move(deliver);
                         QObject::disconnect(watcher, &QFutureWatcherBase::finished, watcher,
                                             nullptr);
                         watcher->deleteLater();
                         const QFuture<Result> future = watcher->future();
                         // A call that the pool dropped before it ran ends without a result.
                         if (!future.isResultReadyAt(0)) return;
                         deliverOnce(future.result());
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
