#pragma once
// Shared value and event types of the base layer.
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QImage;
class TzarvoRequest;
class SceneListItem;
class SchedulerListItem;
class SchedulerTime;
class AlertLogItem;

// Colour with alpha in the top byte, then red, green, blue.
using TAlphaColor = std::uint32_t;

// Event fields hold one handler each; an empty std::function is "unbound".
using TNProc = std::function<void()>;
using TNOProc = std::function<void(void* o)>;
using TSProc = std::function<void(const QString& text)>;
using TISProc = std::function<void(int status, const QString& text)>;
using TFProc = std::function<void(int error, int status, const QString& text)>;
using TRProc = std::function<void(TzarvoRequest* req)>;
using TIProc = std::function<void(int i)>;
using SLIProc = std::function<void(QList<SceneListItem*>& l)>;
using SIMUProc = std::function<void(bool a, QList<SceneListItem*>& l, bool ro, int s)>;
using SLIBProc = std::function<void(QList<SceneListItem*>& l, bool canadd)>;
using SDLProc = std::function<void(int sceneid, QList<SceneListItem*>& l, QList<SceneListItem*>& l2)>;
using SCLProc = std::function<void(QList<SchedulerListItem*>& l)>;
using ALProc = std::function<void(QList<AlertLogItem*>& l)>;
using SSIProc = std::function<void(SceneListItem* item)>;
using SCSProc = std::function<void(TAlphaColor c)>;
using OCCFunc = std::function<bool()>;
using SVLProc = std::function<void(const QString& id, const QString& eis, const QString& value, int tag)>;
using OCTCProc = std::function<void(int w, int v)>;
using STICProc = std::function<void(SchedulerTime* st)>;
using SSSProc = std::function<void(int id, const QImage& bmp)>;
