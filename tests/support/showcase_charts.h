#pragma once
// The statistics of the showcase's chart pages: made-up recordings around the present, one kind
// per statistic id (see tests/fixtures/showcase/30-charts.xml).
#include <QByteArray>

class TShowcaseDevice;

// The statistics reply for an id, its points ending at localNowSecs (the local wall clock read
// as if it were UTC, as the charts read time). Ids without recordings give a reply without points.
QByteArray ShowcaseStatisticsXML(int sid, qint64 localNowSecs);
// The device answers "/iphone/gstatistic" with these replies.
void InstallShowcaseCharts(TShowcaseDevice& device);
