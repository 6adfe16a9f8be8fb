// Crawl control: the four crawl-control buttons and the master routine that
// runs one crawl from the home page to the last picture.
//
// The click handlers run on the window thread and never take sharedLock.
// RunCrawl runs on crawlThread. Each works on the Crawl it is given.
#pragma once

#include <cstdint>
#include <optional>

#include "crawler/state/crawl.h"
#include "mainwindow/main_window.h"

namespace tarvik {

// The buttons follow the crawl: idle, only Start is enabled; running, Pause
// and Stop; paused, Continue and Stop; stopping, none until the crawl has
// let go. A handler whose button would be disabled does nothing.

// Start: sets the counters to zero and the next row number to 1, empties the
// results list and the log, and runs RunCrawl on crawlThread.
void OnStartClicked(Crawl& crawl);

// Pause: pauses the three pools; running tasks finish, queued ones wait (and
// keep the crawl from looking finished).
void OnPauseClicked(Crawl& crawl);

// Continue: resumes the three pools.
void OnContinueClicked(Crawl& crawl);

// Stop: ends every transfer, drops every queued task and waits (handling
// window messages) until RunCrawl and every task have let go; then the
// status bar shows the final figures, which match the files on disk.
void OnStopClicked(Crawl& crawl);

// True while a crawl runs, is paused or is stopping.
bool IsCrawlBusy(const Crawl& crawl);

// The gallery behind results-list row |row| (from 0) of the current or last
// crawl, with its first picture on disk; nothing for an unknown row. Window
// thread.
std::optional<ResultRowInfo> DescribeResultRow(Crawl& crawl, int32_t row);

// "重试失败的图片" on results-list row |row|: a crawl that fetches only the
// failed pictures the ledger lists for that gallery. While a crawl runs it
// only says so. Window thread.
void OnRetryRowClicked(Crawl& crawl, int32_t row);

// Whether results-list row |row| offers "重试失败的图片": while a crawl runs,
// always (choosing it says why it must wait); otherwise only when the ledger
// lists a failed picture of that row's gallery. Window thread.
bool CanRetryRow(const Crawl& crawl, int32_t row);

// "重试全部失败的图片": a crawl that fetches every failed picture the ledger
// lists for the picture folder of the last crawl; offered while a crawl runs
// (it only says so then) or when the ledger lists any. Window thread.
void OnRetryAllClicked(Crawl& crawl);
bool CanRetryAll(const Crawl& crawl);

// "测试规则": tries the markers and patterns on the site in the background and
// shows what they found in a dialog. Window thread.
void OnTestRulesClicked(Crawl& crawl);

// "校验图片": re-reads every picture the ledger of the picture folder knows of
// in the background; each damaged (moved aside) or missing one goes to the
// log and into the ledger as failed, and a message box sums up. While a
// crawl runs it only says so. Window thread.
void OnVerifyClicked(Crawl& crawl);

// "预估": a crawl that reads the home, list and gallery pages only, politely
// as any crawl, writes nothing (no folder, no ledger, no picture) and ends
// with the galleries and pictures it found, those already on disk and how
// long fetching the rest would take. Its rows show each gallery's count.
// Window thread.
void OnEstimateClicked(Crawl& crawl);

// Every handler above on |crawl|, for MainWindow::SetCrawlHandlers; |crawl|
// outlives the window's use of them.
CrawlHandlers WindowCrawlHandlers(Crawl& crawl);

// The master routine: creates the pools, runs the home-page stage, then
// waits until all three pools are idle (the crawl ended) or one of them is no
// longer running (Stop). At a natural end the status bar says how it went.
// Returns 0.
int32_t RunCrawl(Crawl& crawl);

}  // namespace tarvik
