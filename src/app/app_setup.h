// What the window and the headless run share: the built-in demo site, host
// routes, and the command line's settings put into the window's controls.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "crawler/state/crawl.h"
#include "demo/demo_site.h"
#include "mainwindow/main_window.h"

namespace tarvik {

// Starts the demo site when |options| ask for it and adds every host route.
// False (after a message on stderr) when either fails.
bool PrepareNetwork(const AppOptions& options, std::unique_ptr<DemoSite>* demoSite);

// Sets the window's language, before any of its captions is made: --lang,
// else the choice saved in the last session (read through |toolkit|), else
// the locale's, else Chinese.
void ChooseWindowLanguage(const AppOptions& options, Toolkit& toolkit);

// Applies the command line's settings to |mainWindow|, creates the crawler
// that reads them and hooks the crawl buttons to it; the crawler must go
// before |mainWindow|. Nothing (after a message on stderr) when the settings
// cannot be read.
std::unique_ptr<Crawl> PrepareCrawl(const AppOptions& options, MainWindow& mainWindow);

// Starts the demo site on a free loopback port and routes www.example.com
// and img.example.com to it. Returns nothing (after a message on stderr)
// when it cannot listen.
std::unique_ptr<DemoSite> StartDemoSite(int latencyMs);

// Adds the --connect-to routes. False (after a message on stderr) for a
// route that the HTTP layer refuses.
bool AddRoutes(const std::vector<std::string>& routes);

// Loads --config into the edit boxes of |window| through |file|, then
// applies --site, --image-base, --out, --no-categories and the thread
// counts. With |demo| the site and image addresses are the demo site's unless
// given. False (after a message on stderr) when the settings file cannot be
// read.
bool ApplySettings(const AppOptions& options, WindowModel& window, SettingsFile& file);

// For the modes that only read the settings (the report, the rule check):
// adds the window's controls to |window|, which must have none, and applies
// |options| as ApplySettings does; no window, no session, no handler.
bool ReadSettingsWithoutWindow(const AppOptions& options, WindowModel& window);

}  // namespace tarvik
