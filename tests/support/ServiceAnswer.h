#pragma once

#include "ostra/OstraService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace sorvane::test {

// Ostra's service's answer to `request`, once it has come (it waits for the files to be read);
// an empty object when none came within ten seconds.
inline QJsonObject answerOf(ostra::OstraService& service, const QJsonObject& request) {
    auto reply = std::make_shared<std::optional<QJsonObject>>();
    service.answer(request, [reply](const QJsonObject& answer) { *reply = answer; });
    QDeadlineTimer deadline(10000);
    while (!*reply && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return reply->value_or(QJsonObject());
}

} // namespace sorvane::test
