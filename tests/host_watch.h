// A test's watcher put between the machine and its host: it looks at the machine at every poll
// and passes everything on to the host it replaced. The watcher is any record with a `Host host`
// to keep the host in and a `look(Machine&)`.
#pragma once

#include <string_view>

#include "platform/machine.h"

namespace zeb::test {

template <typename Watcher> void watchHost(Machine& machine, Watcher& watcher)
{
    watcher.host = machine.host;
    Host& h = machine.host;
    h.self = &watcher;
    h.poll = [](void* self, Machine& m, int idlePolls) {
        auto* w = static_cast<Watcher*>(self);
        w->look(m);
        w->host.poll(w->host.self, m, idlePolls);
    };
    h.nowNanos = [](void* self) {
        auto* w = static_cast<Watcher*>(self);
        return w->host.nowNanos(w->host.self);
    };
    h.trace = [](void* self, std::string_view kind, std::string_view arguments) {
        auto* w = static_cast<Watcher*>(self);
        w->host.trace(w->host.self, kind, arguments);
    };
    h.notice = [](void* self, std::string_view text) {
        auto* w = static_cast<Watcher*>(self);
        if (w->host.notice) w->host.notice(w->host.self, text);
    };
}

} // namespace zeb::test
