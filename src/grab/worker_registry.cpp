#include "grab/worker_registry.h"

#include <algorithm>

namespace railgrab {

namespace {

void AddOnce(WorkerRegistry::TaskList& tasks, const std::shared_ptr<GrabTask>& task) {
    if (task && std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
}

}  // namespace

std::uint64_t WorkerRegistry::Generation() const {
    const std::lock_guard lock(mutex_);
    return generation_;
}

bool WorkerRegistry::RegisterWorker(const std::shared_ptr<Worker>& worker,
                                    std::uint64_t generation) {
    const std::lock_guard lock(mutex_);
    if (generation != generation_) return false;
    (worker->useProxy ? proxy_ : direct_).push_back(worker);
    return true;
}

WorkerRegistry::TaskList WorkerRegistry::StopAllWorkers() {
    const std::lock_guard lock(mutex_);
    TaskList stopped;
    for (const WorkerList* list : {&proxy_, &direct_}) {
        for (const auto& worker : *list) {
            worker->stop.request_stop();
            AddOnce(stopped, worker->task);
        }
    }
    proxy_.clear();
    direct_.clear();
    ++generation_;
    return stopped;
}

WorkerRegistry::TaskList WorkerRegistry::StopTask(std::uint64_t key) {
    const std::lock_guard lock(mutex_);
    TaskList stopped;
    for (const WorkerList* list : {&proxy_, &direct_}) {
        for (const auto& worker : *list) {
            if (worker->task && worker->task->key == key) {
                worker->task->stop.request_stop();
                AddOnce(stopped, worker->task);
            }
        }
    }
    return stopped;
}

bool WorkerRegistry::TaskRunning(std::uint64_t key) const {
    const std::lock_guard lock(mutex_);
    for (const WorkerList* list : {&proxy_, &direct_}) {
        for (const auto& worker : *list) {
            if (worker->task && worker->task->key == key && !worker->ended &&
                !StopRequested(*worker) && !worker->task->stop.stop_requested()) {
                return true;
            }
        }
    }
    return false;
}

WorkerRegistry::WorkerList WorkerRegistry::DirectWorkers() const {
    const std::lock_guard lock(mutex_);
    return direct_;
}

WorkerRegistry::WorkerList WorkerRegistry::ProxyWorkers() const {
    const std::lock_guard lock(mutex_);
    return proxy_;
}

}  // namespace railgrab
