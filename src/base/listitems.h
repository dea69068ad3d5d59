#pragma once
// The items of the scene, command, schedule and alert-log replies that the function windows
// show and edit.
#include "base/types.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class TzarvoLanguages;

// A scene part or a command; writing one of its values to something new marks it changed.
class SceneListItem {
public:
    SceneListItem();
    virtual ~SceneListItem();
    SceneListItem(const SceneListItem&) = delete;
    SceneListItem& operator=(const SceneListItem&) = delete;

    int id = 0;
    QString cid;
    QString name;
    bool candelete = false;
    bool changed = false;
    int options = 0;
    int rtype = -1;
    // Child items (the commands of a command group), owned: freeing an item frees its tree.
    std::vector<std::unique_ptr<SceneListItem>> subs;
    int ivalmin = 0;
    int ivalmax = 0;
    double fvalmin = 0;
    double fvalmax = 0;
    bool iscommand = false;
    QString svalcvs;
    SceneListItem* parent = nullptr;

    int rval() const { return rval_; }
    int gval() const { return gval_; }
    int bval() const { return bval_; }
    int ival() const { return ival_; }
    double fval() const { return fval_; }
    const QString& sval() const { return sval_; }
    const QString& command() const { return command_; }
    void setRval(int v);
    void setGval(int v);
    void setBval(int v);
    void setIval(int v);
    void setFval(double v);
    void setSval(const QString& v);
    void setCommand(const QString& v);

    // The first item, depth-first from this one, whose cid is c.
    SceneListItem* findCommandItem(const QString& c);
    // The live-preview line of the item; empty when the item sends nothing (PreviewSceneItem
    // hands it to the controller).
    QString previewText() const;

private:
    template <typename T> void assign(T& field, const T& v)
    {
        if (field != v) {
            field = v;
            changed = true;
        }
    }
    int rval_ = 0;
    int gval_ = 0;
    int bval_ = 0;
    int ival_ = 0;
    double fval_ = 0;
    QString sval_;
    QString command_;
};

// One switching time of a day or week scheduler.
class SchedulerTime {
public:
    virtual ~SchedulerTime() = default;
    int sdid = 0;
    int action = 0;
    int wday = 0;
    bool sunrise = false;
    bool sunset = false;
    int diffmin = 0;
    int hour = 0;
    int min = 0;

    void CopyFrom(const SchedulerTime& org);
    // Sunrise and sunset as hours * 100 + minutes; a time following neither keeps its clock.
    void updateTime(int sunriset, int sunsett);
};

// One action of a day or week scheduler.
class SchedulerAction {
public:
    virtual ~SchedulerAction() = default;
    int nr = 0;
    int aid = 0;
    QString name;
    QString color = QStringLiteral("red");
    int sceneID = 0;
    int componentID = 0;
    int ivalue = 0;
    double fvalue = 0;
    int rvalue = 0;
    int gvalue = 0;
    int bvalue = 0;
    QString commandval;
    QString command;
    SceneListItem* sceneItem = nullptr; // not owned
    bool continues = false;

    void CopyFrom(const SchedulerAction& org);
};

// One schedule of the controller.
class SchedulerListItem {
public:
    SchedulerListItem() = default;
    virtual ~SchedulerListItem();
    SchedulerListItem(const SchedulerListItem&) = delete;
    SchedulerListItem& operator=(const SchedulerListItem&) = delete;

    std::vector<std::unique_ptr<SchedulerTime>> times;
    std::vector<std::unique_ptr<SchedulerAction>> actions;
    SceneListItem* sceneItemEnable = nullptr; // not owned
    SceneListItem* sceneItem = nullptr; // not owned
    bool changed = false;
    QObject* parent = nullptr; // the editor's owner, not owned
    int enabled = 1;
    int enabledComponent = -1;
    int enabledOptions = 0;
    int nr = 0;
    int sceneID = 0;
    int componentID = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int wday = 0;
    int hour = -1;
    int minute = -1;
    int ivalue = 0;
    int rvalue = 0;
    int gvalue = 0;
    int bvalue = 0;
    double fvalue = 0;
    int stype = 0;
    int fromdd = 0;
    int todd = 0;
    int sunsettime = 1800;
    int sunrisetime = 600;
    bool sunenabled = false;
    bool addnotallowed = false;
    bool weeknday = false;
    bool candelete = false;
    QString commandval;
    QString name;
    QString command;

    // Deep copy of everything but changed and parent (both cleared); item references shared.
    void CopyFrom(const SchedulerListItem& org);
    TAlphaColor getDescColor() const;
    // p = 1: the time line, p = 2: the action line, in the words given; other values give "".
    // The time line drops a year that lies in the past from the item itself.
    QString getDescString(const TzarvoLanguages& words, int p);
    // The same with the current year given (tests).
    QString getDescString(const TzarvoLanguages& words, int p, int currentYear);
};

// One entry of the alert log.
class AlertLogItem {
public:
    virtual ~AlertLogItem() = default;
    QString snapac;
    QString Message;
    QString When;
    int snapshot = 0;
    int snapdevice = 0;
};
