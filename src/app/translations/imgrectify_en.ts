<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Messages</name>
    <message>
        <source>所选区域没有面积，无法矫正</source>
        <translation>The outlined region has no area, so it cannot be corrected</translation>
    </message>
    <message>
        <source>没有可保存的图像</source>
        <translation>There is no picture to save</translation>
    </message>
    <message>
        <source>Picture is too large (%1 x %2)</source>
        <translation>Picture is too large (%1 x %2)</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unknown picture file extension (.%1)</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Cannot open file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Cannot create file &quot;%1&quot;. %2</translation>
    </message>
    <message>
        <source>Cannot assign a TMetafile to a TBitmap</source>
        <translation>Cannot assign a TMetafile to a TBitmap</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Bitmap image is not valid</translation>
    </message>
    <message>
        <source>Icon image is not valid</source>
        <translation>Icon image is not valid</translation>
    </message>
    <message>
        <source>This &quot;Portable Network Graphics&quot; image is not valid because %1</source>
        <translation>This &quot;Portable Network Graphics&quot; image is not valid because %1</translation>
    </message>
    <message>
        <source>The &quot;Portable Network Graphics&quot; image could not be written (%1)</source>
        <translation>The &quot;Portable Network Graphics&quot; image could not be written (%1)</translation>
    </message>
    <message>
        <source>JPEG error #%1</source>
        <translation>JPEG error #%1</translation>
    </message>
    <message>
        <source>GIF image is not valid (%1)</source>
        <translation>GIF image is not valid (%1)</translation>
    </message>
    <message>
        <source>TIFF image is not valid (%1)</source>
        <translation>TIFF image is not valid (%1)</translation>
    </message>
    <message>
        <source>Floating point division by zero</source>
        <translation>Floating point division by zero</translation>
    </message>
    <message>
        <source>Invalid floating point operation</source>
        <translation>Invalid floating point operation</translation>
    </message>
    <message>
        <source>Floating point overflow</source>
        <translation>Floating point overflow</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>WebP image is not valid (%1)</source>
        <translation>WebP image is not valid (%1)</translation>
    </message>
    <message>
        <source>WebP image could not be written (%1)</source>
        <translation>WebP image could not be written (%1)</translation>
    </message>
    <message>
        <source>HEIF image is not valid (%1)</source>
        <translation>HEIF image is not valid (%1)</translation>
    </message>
    <message>
        <source>AVIF image is not valid (%1)</source>
        <translation>AVIF image is not valid (%1)</translation>
    </message>
    <message>
        <source>PDF document is not valid (%1)</source>
        <translation>PDF document is not valid (%1)</translation>
    </message>
    <message>
        <source>PDF document could not be written (%1)</source>
        <translation>PDF document could not be written (%1)</translation>
    </message>
    <message>
        <source>no page found</source>
        <translation>no page found</translation>
    </message>
    <message>
        <source>HEIF image has too many tiles (%1; at most %2 are read)</source>
        <translation>HEIF image has too many tiles (%1; at most %2 are read)</translation>
    </message>
    <message>
        <source>HEIF image is not valid (its %3 x %4 tiles of %5 x %6 pixels do not cover its %1 x %2 picture)</source>
        <translation>HEIF image is not valid (its %3 x %4 tiles of %5 x %6 pixels do not cover its %1 x %2 picture)</translation>
    </message>
    <message>
        <source>HEIF and AVIF images cannot be read: %1 cannot be loaded (%2)</source>
        <translation>HEIF and AVIF images cannot be read: %1 cannot be loaded (%2)</translation>
    </message>
    <message>
        <source>WebP image is not valid (a %1 x %2 picture is more than its %3 bytes can hold)</source>
        <translation>WebP image is not valid (a %1 x %2 picture is more than its %3 bytes can hold)</translation>
    </message>
    <message>
        <source>“%1”不是可以添加页面的 PDF 文档（%2），文件没有改动</source>
        <translation>“%1” is not a PDF document a page can be added to (%2); the file was left as it was</translation>
    </message>
    <message>
        <source>The colour profile (%1 bytes) is larger than %2 bytes and is left out</source>
        <translation>The colour profile (%1 bytes) is larger than %2 bytes and is left out</translation>
    </message>
</context>
<context>
    <name>imgrectify::QtDesktop</name>
    <message>
        <source>矫正后的图片还没有保存。要保存吗？</source>
        <translation>The corrected picture has not been saved. Save it?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>添加到 PDF</source>
        <translation>Add to PDF</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>imgrectify::TEnhanceChoice</name>
    <message>
        <source>增强当前图片</source>
        <translation>Enhance the picture shown</translation>
    </message>
    <message>
        <source>矫正时对结果做的清理；Ctrl+E 对当前图片做同样的清理</source>
        <translation>The clean-up Correct applies to its result; Ctrl+E applies it to the picture shown</translation>
    </message>
    <message>
        <source>增强：%1</source>
        <translation>Enhance: %1</translation>
    </message>
</context>
<context>
    <name>imgrectify::TEnhancementChoice</name>
    <message>
        <source>原图</source>
        <translation>None</translation>
    </message>
    <message>
        <source>文档</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black &amp; white</translation>
    </message>
    <message>
        <source>白板</source>
        <translation>Whiteboard</translation>
    </message>
</context>
<context>
    <name>imgrectify::TForm_main</name>
    <message>
        <source>星禾图像矫正工具</source>
        <translation>Xinghe Picture Straightener</translation>
    </message>
    <message>
        <source>到星禾软件工作室下载更多免费软件</source>
        <translation>More free software from Xinghe Studio at </translation>
    </message>
    <message>
        <source>联系作者定制自己需要的软件QQ：</source>
        <translation>Ask the author for software made to your needs, QQ: </translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>矫正</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>星禾图像矫正工具 版本</source>
        <translation>Xinghe Picture Straightener version </translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>找出照片中的页面轮廓 (Ctrl+D)</source>
        <translation>Find the page&apos;s outline in the photo (Ctrl+D)</translation>
    </message>
    <message>
        <source>打开后自动检测</source>
        <translation>Detect on open</translation>
    </message>
    <message>
        <source>吸附到页角</source>
        <translation>Snap to corners</translation>
    </message>
    <message>
        <source>拖动或按住 Shift 微调的角点落到附近的页角上（按住 Alt 暂不吸附）</source>
        <translation>A corner dragged, or nudged with Shift held, lands on a page corner nearby (hold Alt not to snap)</translation>
    </message>
    <message>
        <source>未找到页面</source>
        <translation>No page found</translation>
    </message>
    <message>
        <source>已添加到 %1</source>
        <translation>Added to %1</translation>
    </message>
    <message>
        <source>保存...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>添加到 PDF...</source>
        <translation>Add to PDF...</translation>
    </message>
    <message>
        <source>向左旋转</source>
        <translation>Turn left</translation>
    </message>
    <message>
        <source>向右旋转</source>
        <translation>Turn right</translation>
    </message>
    <message>
        <source>页面比例可能不对：真实比例约 %1:1</source>
        <translation>The page&apos;s proportions may be off: its true ratio is about %1:1</translation>
    </message>
    <message>
        <source>改用真实比例</source>
        <translation>Use the true ratio</translation>
    </message>
    <message>
        <source>显示预览</source>
        <translation>Show preview</translation>
    </message>
    <message>
        <source>在图片区的右下角显示矫正后的样子，随角点移动更新</source>
        <translation>Show in the picture area&apos;s bottom-right corner what Correct would give, updated as the corners move</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>imgrectify::TStatusStrip</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>imgrectify::TStraightenChoices</name>
    <message>
        <source>重采样</source>
        <translation>Resampling</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>估计比例 %1</source>
        <translation>Estimated ratio %1</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>自定义比例</source>
        <translation>Custom ratio</translation>
    </message>
    <message>
        <source>宽:高（如 4:3）</source>
        <translation>Width:height (as 4:3)</translation>
    </message>
    <message>
        <source>指定尺寸</source>
        <translation>Exact size</translation>
    </message>
    <message>
        <source>宽x高，像素（如 1200x800）</source>
        <translation>Width x height in pixels (as 1200x800)</translation>
    </message>
    <message>
        <source>自定义比例 %1</source>
        <translation>Ratio %1</translation>
    </message>
    <message>
        <source>指定尺寸 %1</source>
        <translation>Size %1</translation>
    </message>
    <message>
        <source>精确</source>
        <translation>Exact</translation>
    </message>
    <message>
        <source>双线性</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>双三次</source>
        <translation>Cubic</translation>
    </message>
    <message>
        <source>Lanczos</source>
        <translation>Lanczos</translation>
    </message>
    <message>
        <source>按边长</source>
        <translation>Edge lengths</translation>
    </message>
    <message>
        <source>真实比例</source>
        <translation>True ratio</translation>
    </message>
    <message>
        <source>纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>自定义比例...</source>
        <translation>Custom ratio...</translation>
    </message>
    <message>
        <source>指定尺寸...</source>
        <translation>Exact size...</translation>
    </message>
    <message>
        <source>ISO A 系列</source>
        <translation>ISO A</translation>
    </message>
    <message>
        <source>美国信纸</source>
        <translation>US Letter</translation>
    </message>
    <message>
        <source>证件卡</source>
        <translation>ID card</translation>
    </message>
    <message>
        <source>正方形</source>
        <translation>square</translation>
    </message>
    <message>
        <source>“%1”不是比例：请输入用冒号隔开的两个正数，如 4:3 或 2.35:1</source>
        <translation>“%1” is not a ratio: type two positive numbers with a colon between them, as 4:3 or 2.35:1</translation>
    </message>
    <message>
        <source>“%1”不是尺寸：请输入用 x 隔开的两个正整数（像素），如 1200x800</source>
        <translation>“%1” is not a size: type two positive whole numbers (pixels) with an x between them, as 1200x800</translation>
    </message>
</context>
</TS>
