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
        <source>; the site's certificate cannot be verified: --insecure, or unticking 验证TLS证书, crawls it without the check</source>
        <translation>；网站的证书无法验证：用 --insecure 或取消勾选“验证TLS证书”可不经验证地爬取</translation>
    </message>
    <message>
        <source>ledger</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>not fetched: the gallery's last %1 pictures were not found (404)</source>
        <translation>未下载：图集最后 %1 张图片都不存在 (404)</translation>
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
        <source>warning</source>
        <translation>警告</translation>
    </message>
</context>
</TS>
