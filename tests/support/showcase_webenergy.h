#pragma once
// The showcase's web, energy, charging-station and weather device behaviour
// (showcase_webenergy.cpp) and what the tools need of it.
#include <QHash>
#include <QString>

class TLoopbackWeb;
class TShowcaseDevice;

// The consumers' JSON ("/pwrjson"), their commands ("/pwrset"), the energy chart page
// ("/pwrcharts") and the weather of the hour.
void InstallShowcaseWebEnergy(TShowcaseDevice& device);

// The weather value the device keeps: current conditions at now (unix seconds), forecasts for the
// next hours and days.
QString ShowcaseWeatherValue(qint64 now);

// The page the web cell shows, served by a loopback page server, and the variable that points the
// showcase at it ("WEB_PORT_HEX").
void ServeShowcaseWebPage(TLoopbackWeb& web);
QHash<QString, QString> ShowcaseWebVars(const TLoopbackWeb& web);

// Values the device makes at its start rather than reading them from the fragments (the weather
// of the hour), for tools that answer from the fragments' values alone.
QHash<QString, QString> ShowcaseWebEnergyValues();
