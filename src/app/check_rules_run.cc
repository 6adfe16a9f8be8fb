/*
 * Runs the rule check from start to exit status: routes and settings first, then the check, its
 * report on stdout and setting problems on stderr. The demo site is held until the function
 * returns, so it outlives the requests made to it.
 */
#include "app/check_rules_run.h"

#include <cstdio>
#include <memory>

#include "app/app_setup.h"
#include "crawler/rules/rule_check.h"
#include "crawler/rules/rule_check_render.h"
#include "mainwindow/crawl_settings.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "platform/window/window_model.h"

namespace tarvik {

int RunCheckRules(const AppOptions& options) {
  std::unique_ptr<DemoSite> demoSite;
  if (!PrepareNetwork(options, &demoSite)) return kExitBadArguments;
  WindowModel window;
  if (!ReadSettingsWithoutWindow(options, window)) return kExitBadArguments;

  RuleCheckResult result = RunRuleCheck(CrawlSettings(window, DataDirectory()));
  WriteText(stdout, GbkToUtf8(RuleCheckText(result)));
  std::fflush(stdout);
  for (const ReportEntry& problem : result.settingProblems) {
    PrintText(stderr, "tarvik: %s: %s\n", GbkToUtf8(problem.subject).c_str(),
              GbkToUtf8(problem.reason).c_str());
  }
  // Tested before AllFound, so a setting that cannot work gives kExitBadArguments whatever the
  // patterns matched.
  if (!result.settingProblems.empty()) return kExitBadArguments;
  return result.AllFound() ? kExitOk : kExitSomeFailed;
}

}  // namespace tarvik
