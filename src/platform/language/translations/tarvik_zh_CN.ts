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
        <source>count</source>
        <translation>页数</translation>
    </message>
    <message>
        <source>every step found something</source>
        <translation>每一步都找到了内容</translation>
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
        <source>the first gallery's page</source>
        <translation>第一个图集页面</translation>
    </message>
    <message>
        <source>the first list page</source>
        <translation>第一个列表页</translation>
    </message>
    <message>
        <source>the gallery page announces no picture</source>
        <translation>图集页面没有图片</translation>
    </message>
    <message>
        <source>the home page</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>the list page</source>
        <translation>列表页</translation>
    </message>
    <message>
        <source>the menu</source>
        <translation>分类菜单</translation>
    </message>
    <message>
        <source>the search ran into the regex engine's limits (matches before that are kept)</source>
        <translation>搜索达到了正则引擎的上限（之前的匹配已保留）</translation>
    </message>
    <message>
        <source>the settings cannot be used</source>
        <translation>这些设置无法使用</translation>
    </message>
    <message>
        <source>the text between %1 and %2 holds no page count; the crawl reads this page as the category's only list page</source>
        <translation>%1与%2之间没有页数；爬取时把此页当作该分类唯一的列表页</translation>
    </message>
    <message>
        <source>title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>共N页 not found in the gallery page; the crawl fetches no picture of this gallery</source>
        <translation>图集页面中找不到“共N页”；爬取时不会下载此图集的图片</translation>
    </message>
</context>
</TS>
