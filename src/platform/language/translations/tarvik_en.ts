<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Tarvik</name>
    <message>
        <source> 剩余 %1</source>
        <translation> %1 left</translation>
    </message>
    <message>
        <source> 剩余至少 %1</source>
        <translation> at least %1 left</translation>
    </message>
    <message>
        <source> 等待 </source>
        <translation> waiting for </translation>
    </message>
    <message>
        <source>%1 分 %2 秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 小时 %2 分</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1.%2 秒</source>
        <translation>%1.%2 s</translation>
    </message>
    <message>
        <source>%1张/秒</source>
        <translation>%1 pictures/s</translation>
    </message>
    <message>
        <source>Cookie文件</source>
        <translation>Cookies file</translation>
    </message>
    <message>
        <source>Tarvik爬虫</source>
        <translation>Tarvik Crawler</translation>
    </message>
    <message>
        <source>主页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>代理服务器</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>保存 %1，跳过 %2，失败 %3</source>
        <translation>%1 saved, %2 skipped, %3 failed</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>停止爬</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>停止爬取吗？</source>
        <translation>Stop the crawl?</translation>
    </message>
    <message>
        <source>共N页 / 图片服务器地址</source>
        <translation>共N页 / Image server</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>取总页数前标识</source>
        <translation>Last page from</translation>
    </message>
    <message>
        <source>只抓新图集</source>
        <translation>New only</translation>
    </message>
    <message>
        <source>后标识</source>
        <translation>to</translation>
    </message>
    <message>
        <source>图片保存到：</source>
        <translation>Pictures go to: </translation>
    </message>
    <message>
        <source>图片失败</source>
        <translation>Picture failed</translation>
    </message>
    <message>
        <source>图片存放位置</source>
        <translation>Picture folder</translation>
    </message>
    <message>
        <source>图片服务器地址</source>
        <translation>Image server</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>复制全部</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>复制图集地址</source>
        <translation>Copy gallery address</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>完成：</source>
        <translation>Done: </translation>
    </message>
    <message>
        <source>对象</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>尝试次数</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>已下载</source>
        <translation>On disk</translation>
    </message>
    <message>
        <source>已下载图片：</source>
        <translation>Saved: </translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已停止，</source>
        <translation>Stopped, </translation>
    </message>
    <message>
        <source>已停止：</source>
        <translation>Stopped: </translation>
    </message>
    <message>
        <source>已取消读取配置</source>
        <translation>Loading settings cancelled</translation>
    </message>
    <message>
        <source>已取消选择，读取了默认配置：</source>
        <translation>Nothing chosen; loaded the default settings: </translation>
    </message>
    <message>
        <source>已复制 %1 条日志</source>
        <translation>Copied %1 log entries</translation>
    </message>
    <message>
        <source>已复制：</source>
        <translation>Copied: </translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已读取配置：</source>
        <translation>Settings loaded from: </translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>开启下载线程</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>开启采集线程数</source>
        <translation>Collectors</translation>
    </message>
    <message>
        <source>开始爬</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>张数</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>抓取网站地址</source>
        <translation>Site address</translation>
    </message>
    <message>
        <source>文件夹无法打开：</source>
        <translation>The folder cannot be opened: </translation>
    </message>
    <message>
        <source>无法校验图片：</source>
        <translation>The pictures cannot be verified: </translation>
    </message>
    <message>
        <source>无法读取配置：</source>
        <translation>The settings cannot be read: </translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>是否有图片分类</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>暂停爬</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>最长等待秒</source>
        <translation>Longest wait (s)</translation>
    </message>
    <message>
        <source>未列出</source>
        <translation>Not listed</translation>
    </message>
    <message>
        <source>未开始：</source>
        <translation>Not started: </translation>
    </message>
    <message>
        <source>校验图片</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>校验完成：%2 个图集中的 %1 张图片，完好 %3，损坏 %4（已改名为 N.jpg.damaged），缺失 %5</source>
        <translation>Verified: %1 pictures in %2 galleries, %3 whole, %4 damaged (moved to N.jpg.damaged), %5 missing</translation>
    </message>
    <message>
        <source>正则图片分类</source>
        <translation>Category regex</translation>
    </message>
    <message>
        <source>正则每页目录</source>
        <translation>Gallery regex</translation>
    </message>
    <message>
        <source>正在下载的任务数：</source>
        <translation>Downloading: </translation>
    </message>
    <message>
        <source>正在停止</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>正在校验图片……</source>
        <translation>Verifying the pictures…</translation>
    </message>
    <message>
        <source>正在测试规则……</source>
        <translation>Testing the rules…</translation>
    </message>
    <message>
        <source>正在爬取。停止爬取并退出吗？</source>
        <translation>A crawl is running. Stop it and quit?</translation>
    </message>
    <message>
        <source>正在采集任务数：</source>
        <translation>Collecting: </translation>
    </message>
    <message>
        <source>每秒请求数</source>
        <translation>Requests/s</translation>
    </message>
    <message>
        <source>测试规则</source>
        <translation>Test rules</translation>
    </message>
    <message>
        <source>浏览器标识</source>
        <translation>User-Agent</translation>
    </message>
    <message>
        <source>爬取无法开始：</source>
        <translation>The crawl cannot start:</translation>
    </message>
    <message>
        <source>爬取无法开始：上一次爬取尚未结束。</source>
        <translation>The crawl cannot start: the last crawl has not ended yet.</translation>
    </message>
    <message>
        <source>爬取进行中，结束后才能校验图片</source>
        <translation>A crawl is running: verify the pictures when it has ended</translation>
    </message>
    <message>
        <source>爬取进行中，结束后才能重试</source>
        <translation>A crawl is running: retry when it has ended</translation>
    </message>
    <message>
        <source>目录名称</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>结束时通知</source>
        <translation>Notify at end</translation>
    </message>
    <message>
        <source>结束：</source>
        <translation>Ended: </translation>
    </message>
    <message>
        <source>继续爬</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>网站</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>规则受限</source>
        <translation>Search cut short</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>设置无法保存到：</source>
        <translation>The settings could not be saved to: </translation>
    </message>
    <message>
        <source>请求间隔毫秒</source>
        <translation>Pause (ms)</translation>
    </message>
    <message>
        <source>读取配置</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>选择保存目录</source>
        <translation>Choose the picture folder</translation>
    </message>
    <message>
        <source>选择配置文件</source>
        <translation>Choose a settings file</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>配置已保存到：</source>
        <translation>Settings saved to: </translation>
    </message>
    <message>
        <source>配置文件 (*.ini)</source>
        <translation>Settings files (*.ini)</translation>
    </message>
    <message>
        <source>配置无法保存到：</source>
        <translation>The settings could not be saved to: </translation>
    </message>
    <message>
        <source>重试全部失败的图片</source>
        <translation>Retry all failed pictures</translation>
    </message>
    <message>
        <source>重试失败的图片</source>
        <translation>Retry failed pictures</translation>
    </message>
    <message>
        <source>附加Cookie</source>
        <translation>Cookie</translation>
    </message>
    <message>
        <source>页面失败</source>
        <translation>Page failed</translation>
    </message>
    <message>
        <source>预估</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>预估：图集 %1，图片 %2，已在磁盘 %3，待下载 %4</source>
        <translation>Estimate: %1 galleries, %2 pictures, %3 on disk, %4 to fetch</translation>
    </message>
    <message>
        <source>首页分类前标识</source>
        <translation>Menu from</translation>
    </message>
    <message>
        <source>首页分类后标识</source>
        <translation>Menu to</translation>
    </message>
    <message>
        <source>验证TLS证书</source>
        <translation>Verify TLS</translation>
    </message>
    <message>
        <source>默认图片存放位置</source>
        <translation>Default folder</translation>
    </message>
    <message>
        <source>（请选择图片存放位置）</source>
        <translation>(choose a picture folder)</translation>
    </message>
    <message>
        <source>（页面实测 %1 毫秒/次，%2 个下载线程</source>
        <translation> (%1 ms a page, %2 download threads</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>，用时 %1</source>
        <translation> in %1</translation>
    </message>
    <message>
        <source>，约需 %1</source>
        <translation>, about %1</translation>
    </message>
    <message>
        <source>，记录写入失败</source>
        <translation>, the ledger could not be written</translation>
    </message>
    <message>
        <source>，页面失败 %1</source>
        <translation>, %1 pages failed</translation>
    </message>
    <message>
        <source>；日志列出了它们，下次爬取会重新下载（只下载它们：结果列表的“重试全部失败的图片”，或 --retry-failed）</source>
        <translation>; the log lists them, and the next crawl fetches them again (only them: "Retry all failed pictures" on a row of the results, or --retry-failed)</translation>
    </message>
    <message>
        <source>；请求频率限制下</source>
        <translation>; held back by the rate and pause</translation>
    </message>
</context>
</TS>
