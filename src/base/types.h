#pragma once
// Shared value and event types of the base layer.
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
// Items handed to a receiver: it may move any of them out and keep them; those left in the
// list are freed with it.
using SceneItemList = std::vector<std::unique_ptr<SceneListItem>>;
using SchedulerItemList = std::vector<std::unique_ptr<SchedulerListItem>>;
using AlertLogItemList = std::vector<std::unique_ptr<AlertLogItem>>;
using SLIProc = std::function<void(SceneItemList& l)>;
using SIMUProc = std::function<void(bool a, SceneItemList& l, bool ro, int s)>;
using SLIBProc = std::function<void(SceneItemList& l, bool canadd)>;
using SDLProc = std::function<void(int sceneid, SceneItemList& l, SceneItemList& l2)>;
using SCLProc = std::function<void(SchedulerItemList& l)>;
using ALProc = std::function<void(AlertLogItemList& l)>;
using SSIProc = std::function<void(SceneListItem* item)>;
using SCSProc = std::function<void(TAlphaColor c)>;
using OCCFunc = std::function<bool()>;
using SVLProc = std::function<void(const QString& id, const QString& eis, const QString& value, int tag)>;
using OCTCProc = std::function<void(int w, int v)>;
using STICProc = std::function<void(SchedulerTime* st)>;
using SSSProc = std::function<void(int id, const QImage& bmp)>;
