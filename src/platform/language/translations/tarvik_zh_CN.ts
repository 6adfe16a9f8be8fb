<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Tarvik</name>
    <message>
        <source>%1 after %2 attempt</source>
        <translation>%1，尝试 %2 次</translation>
    </message>
    <message>
        <source>%1 after %2 attempts</source>
        <translation>%1，尝试 %2 次</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>无法读取%1：%2</translation>
    </message>
    <message>
        <source>%1 matched %2 times, but no match holds a usable http:// or https:// link</source>
        <translation>%1匹配了 %2 次，但没有一个匹配含有可用的 http:// 或 https:// 链接</translation>
    </message>
    <message>
        <source>%1 matched nothing in %2</source>
        <translation>%1在%2中没有匹配</translation>
    </message>
    <message>
        <source>%1 not found after %2 in %3</source>
        <translation>在%3中%2之后找不到%1</translation>
    </message>
    <message>
        <source>%1 not found in %2</source>
        <translation>在%2中找不到%1</translation>
    </message>
    <message>
        <source>%1 pages failed (reasons above)</source>
        <translation>%1 个页面失败（原因见上）</translation>
    </message>
    <message>
        <source>%1 pages failed (reasons in the JSON lines)</source>
        <translation>%1 个页面失败（原因见 JSON 行）</translation>
    </message>
    <message>
        <source>%1 pictures and %2 pages failed (reasons above)</source>
        <translation>%1 张图片和 %2 个页面失败（原因见上）</translation>
    </message>
    <message>
        <source>%1 pictures and %2 pages failed (reasons in the JSON lines)</source>
        <translation>%1 张图片和 %2 个页面失败（原因见 JSON 行）</translation>
    </message>
    <message>
        <source>%1 pictures and %2 pages failed (run without --quiet for the reasons)</source>
        <translation>%1 张图片和 %2 个页面失败（去掉 --quiet 可看到原因）</translation>
    </message>
    <message>
        <source>%1: the path %2 is not valid UTF-8; name it in UTF-8</source>
        <translation>%1：路径 %2 不是有效的 UTF-8；请用 UTF-8 命名</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>……另有 %1 项</translation>
    </message>
    <message>
        <source>; the crawl reads this page as the category's only list page</source>
        <translation>；爬取时把此页当作该分类唯一的列表页</translation>
    </message>
    <message>
        <source>; the site's certificate cannot be verified: --insecure, or unticking 验证TLS证书, crawls it without the check</source>
        <translation>；网站的证书无法验证：用 --insecure 或取消勾选“验证TLS证书”可不经验证地爬取</translation>
    </message>
    <message>
        <source>[NOT FOUND] %1 on %2</source>
        <translation>[未找到] %1，于 %2</translation>
    </message>
    <message>
        <source>[found] %1 on %2</source>
        <translation>[找到] %1，于 %2</translation>
    </message>
    <message>
        <source>a compressed file instead of a picture</source>
        <translation>收到的是压缩文件而不是图片</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>已中止</translation>
    </message>
    <message>
        <source>an HTML page instead of a picture</source>
        <translation>收到的是 HTML 网页而不是图片</translation>
    </message>
    <message>
        <source>an empty answer instead of a picture</source>
        <translation>收到的是空回应而不是图片</translation>
    </message>
    <message>
        <source>another crawl is saving into %1; wait until it ends or choose another picture folder</source>
        <translation>另一个爬取正在保存到 %1；请等它结束，或选择另一个图片文件夹</translation>
    </message>
    <message>
        <source>cannot read the settings file %1</source>
        <translation>无法读取配置文件 %1</translation>
    </message>
    <message>
        <source>cannot use --connect-to %1</source>
        <translation>无法使用 --connect-to %1</translation>
    </message>
    <message>
        <source>count</source>
        <translation>页数</translation>
    </message>
    <message>
        <source>cut short: no GIF trailer</source>
        <translation>不完整：没有 GIF 结尾</translation>
    </message>
    <message>
        <source>cut short: no JPEG end marker</source>
        <translation>不完整：没有 JPEG 结束标记</translation>
    </message>
    <message>
        <source>cut short: no PNG end chunk</source>
        <translation>不完整：没有 PNG 结束块</translation>
    </message>
    <message>
        <source>cut short: the WebP file is shorter than it says</source>
        <translation>不完整：WebP 文件比它声明的短</translation>
    </message>
    <message>
        <source>every step found something</source>
        <translation>每一步都找到了内容</translation>
    </message>
    <message>
        <source>expected 7 fields separated by tabs (domain, subdomains, path, secure, expiry, name, value), found %1</source>
        <translation>应有 7 个以制表符分隔的字段（域名、子域名、路径、安全、过期时间、名称、值），实际 %1 个</translation>
    </message>
    <message>
        <source>expected a pause in whole milliseconds from 0 to 600000: %1</source>
        <translation>应为 0 到 600000 之间的整数毫秒：%1</translation>
    </message>
    <message>
        <source>expected a whole number of attempts from 1 to 10: %1</source>
        <translation>应为 1 到 10 之间的整数次数：%1</translation>
    </message>
    <message>
        <source>expected requests per second per host, from 0 (no limit) to 1000: %1</source>
        <translation>应为每个主机每秒的请求数，0（不限）到 1000：%1</translation>
    </message>
    <message>
        <source>expected the longest wait in whole seconds from 1 to 3600: %1</source>
        <translation>应为 1 到 3600 之间的整数秒：%1</translation>
    </message>
    <message>
        <source>first picture</source>
        <translation>第一张图片</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>found: %1</source>
        <translation>找到：%1</translation>
    </message>
    <message>
        <source>last-page link</source>
        <translation>末页链接</translation>
    </message>
    <message>
        <source>ledger</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>第 %1 行：</translation>
    </message>
    <message>
        <source>link</source>
        <translation>链接</translation>
    </message>
    <message>
        <source>list pages</source>
        <translation>列表页数</translation>
    </message>
    <message>
        <source>menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>no gallery was found on the site</source>
        <translation>网站上没有找到图集</translation>
    </message>
    <message>
        <source>no ledger in %1: no crawl has saved there yet</source>
        <translation>%1 中没有记录：还没有爬取保存到那里</translation>
    </message>
    <message>
        <source>no picture folder (tick the default folder or choose one)</source>
        <translation>没有图片文件夹（勾选默认位置或选择一个）</translation>
    </message>
    <message>
        <source>no site address</source>
        <translation>没有网站地址</translation>
    </message>
    <message>
        <source>no site address (give --site URL, --config FILE or --demo)</source>
        <translation>没有网站地址（请给出 --site URL、--config FILE 或 --demo）</translation>
    </message>
    <message>
        <source>not a picture (it starts with %1)</source>
        <translation>不是图片（开头是 %1）</translation>
    </message>
    <message>
        <source>not a proxy address (http://, https://, socks5:// or socks5h://, then [user:password@]host[:port]): %1</source>
        <translation>不是代理地址（http://、https://、socks5:// 或 socks5h://，再加 [用户:密码@]主机[:端口]）：%1</translation>
    </message>
    <message>
        <source>not an http:// or https:// address: %1</source>
        <translation>不是 http:// 或 https:// 地址：%1</translation>
    </message>
    <message>
        <source>not fetched: the gallery's last %1 pictures were not found (404)</source>
        <translation>未下载：图集最后 %1 张图片都不存在 (404)</translation>
    </message>
    <message>
        <source>not found: %1</source>
        <translation>未找到：%1</translation>
    </message>
    <message>
        <source>page failed</source>
        <translation>页面失败</translation>
    </message>
    <message>
        <source>picture failed</source>
        <translation>图片失败</translation>
    </message>
    <message>
        <source>pictures</source>
        <translation>图片数</translation>
    </message>
    <message>
        <source>read "%1", used %2 (a whole number of threads from 1 to %3)</source>
        <translation>读到“%1”，使用 %2（线程数须为 1 到 %3 的整数）</translation>
    </message>
    <message>
        <source>refused URL</source>
        <translation>拒绝的地址</translation>
    </message>
    <message>
        <source>rule check of %1 (category mode off: the site address is the one category)</source>
        <translation>规则测试：%1（非分类模式：网站地址即唯一分类）</translation>
    </message>
    <message>
        <source>rule check of %1 (category mode on)</source>
        <translation>规则测试：%1（分类模式）</translation>
    </message>
    <message>
        <source>search cut short</source>
        <translation>搜索受限</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>site failed</source>
        <translation>网站失败</translation>
    </message>
    <message>
        <source>some steps found nothing</source>
        <translation>有的步骤什么也没找到</translation>
    </message>
    <message>
        <source>stopping...</source>
        <translation>正在停止……</translation>
    </message>
    <message>
        <source>text instead of a picture</source>
        <translation>收到的是文本而不是图片</translation>
    </message>
    <message>
        <source>the cookie has no name</source>
        <translation>Cookie 没有名称</translation>
    </message>
    <message>
        <source>the cookie text holds a line break or another control character</source>
        <translation>Cookie 文本含有换行或其他控制字符</translation>
    </message>
    <message>
        <source>the cookie's name or value holds a control character or ";"</source>
        <translation>Cookie 的名称或值含有控制字符或“;”</translation>
    </message>
    <message>
        <source>the demo site cannot listen on 127.0.0.1</source>
        <translation>演示网站无法在 127.0.0.1 上监听</translation>
    </message>
    <message>
        <source>the disk holding the ledger %1 is full (%2); free some space and start again</source>
        <translation>存放记录 %1 的磁盘已满（%2）；请腾出空间后重新开始</translation>
    </message>
    <message>
        <source>the domain is empty</source>
        <translation>域名为空</translation>
    </message>
    <message>
        <source>the expiry "%1" is not a number of seconds since 1970</source>
        <translation>过期时间“%1”不是自 1970 年起的秒数</translation>
    </message>
    <message>
        <source>the file %1 is not a ledger of this program (another program's database?); it was left as it is: move it away or choose another picture folder</source>
        <translation>文件 %1 不是本程序的记录（另一个程序的数据库？）；它保持原样：把它移走或选择另一个图片文件夹</translation>
    </message>
    <message>
        <source>the first gallery's page</source>
        <translation>第一个图集页面</translation>
    </message>
    <message>
        <source>the first list page</source>
        <translation>第一个列表页</translation>
    </message>
    <message>
        <source>the gallery page announces %1 pictures, more than the %2 a gallery may have; none fetched</source>
        <translation>图集页面声称有 %1 张图片，超过一个图集最多的 %2 张；一张也没有下载</translation>
    </message>
    <message>
        <source>the gallery page announces no picture</source>
        <translation>图集页面没有图片</translation>
    </message>
    <message>
        <source>the gallery page shows no picture count ("共&lt;N&gt;页"): the site's markup may have changed</source>
        <translation>图集页面没有图片数（“共&lt;N&gt;页”）：网站的页面结构可能变了</translation>
    </message>
    <message>
        <source>the gallery pattern (%1) matches nothing on this list page: the site's markup may have changed, or the pattern is wrong</source>
        <translation>图集正则（%1）在此列表页上没有匹配：网站的页面结构可能变了，或正则有误</translation>
    </message>
    <message>
        <source>the gallery's folder could not be created; its %1 pictures were not fetched</source>
        <translation>无法创建图集的文件夹；它的 %1 张图片没有下载</translation>
    </message>
    <message>
        <source>the home page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>the ledger %1 cannot be opened: %2</source>
        <translation>无法打开记录 %1：%2</translation>
    </message>
    <message>
        <source>the ledger %1 cannot be read (%2); it was left as it is: move it away to start a new one</source>
        <translation>无法读取记录 %1（%2）；它保持原样：把它移走即可开始新的记录</translation>
    </message>
    <message>
        <source>the ledger %1 cannot be read: %2</source>
        <translation>无法读取记录 %1：%2</translation>
    </message>
    <message>
        <source>the ledger %1 cannot be written: %2</source>
        <translation>无法写入记录 %1：%2</translation>
    </message>
    <message>
        <source>the ledger %1 could not be written (%2): %3</source>
        <translation>无法写入记录 %1（%2）：%3</translation>
    </message>
    <message>
        <source>the ledger %1 is damaged (%2); it was left as it is: move it away to start a new one</source>
        <translation>记录 %1 已损坏（%2）；它保持原样：把它移走即可开始新的记录</translation>
    </message>
    <message>
        <source>the ledger %1 is damaged or not a ledger (%2); it was left as it is: move it away to start a new one</source>
        <translation>记录 %1 已损坏或不是记录（%2）；它保持原样：把它移走即可开始新的记录</translation>
    </message>
    <message>
        <source>the ledger %1 was written by a newer version of the program (schema %2, this one reads %3); it was left as it is</source>
        <translation>记录 %1 由更新版本的程序写入（格式 %2，本版本读取 %3）；它保持原样</translation>
    </message>
    <message>
        <source>the ledger lists no failed picture</source>
        <translation>记录中没有失败的图片</translation>
    </message>
    <message>
        <source>the list page</source>
        <translation>列表页</translation>
    </message>
    <message>
        <source>the list page has more than %1 gallery entries (%2); none of them read</source>
        <translation>列表页上的图集超过 %1 个（%2）；一个也没有读取</translation>
    </message>
    <message>
        <source>the menu</source>
        <translation>分类菜单</translation>
    </message>
    <message>
        <source>the pattern does not compile: %1</source>
        <translation>正则表达式无法编译：%1</translation>
    </message>
    <message>
        <source>the pattern of %1 ran into the regex engine's limits; %2 matches before that were kept</source>
        <translation>%1的正则达到了正则引擎的上限；之前的 %2 个匹配已保留</translation>
    </message>
    <message>
        <source>the picture folder %1 cannot be created</source>
        <translation>无法创建图片文件夹 %1</translation>
    </message>
    <message>
        <source>the picture folder %1 cannot be created: %2</source>
        <translation>无法创建图片文件夹 %1：%2</translation>
    </message>
    <message>
        <source>the picture folder %1 cannot be locked: %2</source>
        <translation>无法锁定图片文件夹 %1：%2</translation>
    </message>
    <message>
        <source>the picture folder is not writable: %1</source>
        <translation>图片文件夹不可写：%1</translation>
    </message>
    <message>
        <source>the search ran into the regex engine's limits (matches before that are kept)</source>
        <translation>搜索达到了正则引擎的上限（之前的匹配已保留）</translation>
    </message>
    <message>
        <source>the second and fourth fields must be TRUE or FALSE</source>
        <translation>第二和第四个字段必须是 TRUE 或 FALSE</translation>
    </message>
    <message>
        <source>the settings cannot be used</source>
        <translation>这些设置无法使用</translation>
    </message>
    <message>
        <source>the settings file %1 is not a regular file</source>
        <translation>配置文件 %1 不是普通文件</translation>
    </message>
    <message>
        <source>the settings file %1 is over %2 MiB</source>
        <translation>配置文件 %1 超过 %2 MiB</translation>
    </message>
    <message>
        <source>the text between %1 and %2 holds no page count; the crawl reads this page as the category's only list page</source>
        <translation>%1与%2之间没有页数；爬取时把此页当作该分类唯一的列表页</translation>
    </message>
    <message>
        <source>the user agent holds a line break or another control character</source>
        <translation>浏览器标识含有换行或其他控制字符</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>太大</translation>
    </message>
    <message>
        <source>transport error</source>
        <translation>传输错误</translation>
    </message>
    <message>
        <source>unusable answer</source>
        <translation>无法使用的回应</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>write failed</source>
        <translation>写入失败</translation>
    </message>
    <message>
        <source>write failed: %1</source>
        <translation>写入失败：%1</translation>
    </message>
    <message>
        <source>共N页 not found in the gallery page; the crawl fetches no picture of this gallery</source>
        <translation>图集页面中找不到“共N页”；爬取时不会下载此图集的图片</translation>
    </message>
</context>
</TS>
