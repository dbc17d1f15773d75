// Every text of the rich-text package in one table: tag, attribute, entity and
// keyword names of the markup (an HTML subset), colour names and definitions,
// and the formats of log lines and diagnostics.
namespace RichMarkup
{
    public static class MarkupLiterals
    {
        public const string HexPrefix = "#";
        public const string ColorFormat = "({0}, {1}, {2}, {3})";
        public const string PointFormat = "({0}, {1})";
        public const string RectFormat = "({0}, {1}, {2}, {3})";
        public const string SizeFormat = "({0} x {1})";

        // Name 0 is the transparent colour; names 1 to 17 name the colours below in order.
        public static readonly string[] ColorNames = {
            "transparent", "black", "navy", "green", "blue", "teal", "maroon", "purple", "white",
            "olive", "gray", "silver", "yellow", "red", "lime", "aqua", "fuchsia", "orange" };
        public static readonly string[] ColorDefinitions = {
            "#000000", "#000080", "#008000", "#0000ff", "#008080", "#800000", "#800080", "#ffffff",
            "#808000", "#808080", "#c0c0c0", "#ffff00", "#ff0000", "#00ff00", "#00ffff", "#ff00ff", "#ffa500" };

        public const string ReaderEndMarker = "<END>";

        // Tags.
        public const string TagBlock = "span";
        public const string TagEffect = "effect";
        public const string TagUnderline = "u";
        public const string TagStrike = "s";
        public const string TagStrikeLong = "strike";
        public const string TagFace = "mono";
        public const string TagBold = "b";
        public const string TagItalic = "i";
        public const string TagLink = "a";
        public const string TagFont = "font";
        public const string TagBreak = "br";
        public const string TagImage = "img";
        public const string TagParagraph = "p";
        public static readonly string[] KnownTags = {
            TagBlock, TagEffect, TagUnderline, TagStrike, TagStrikeLong, TagFace, TagBold,
            TagItalic, TagLink, TagFont, TagBreak, TagImage, TagParagraph };
        public static readonly string[] SingleTags = { TagBreak, TagImage, "hr", "meta" };

        // Attributes.
        public const string AttrId = "id";
        public const string AttrKind = "type";
        public const string AttrAmount = "amount";
        public const string AttrColor = "color";
        public const string AttrTarget = "href";
        public const string AttrFace = "face";
        public const string AttrSize = "size";
        public const string AttrSpacingX = "spacing-x";
        public const string AttrSpacingY = "spacing-y";
        public const string AttrWidth = "width";
        public const string AttrHeight = "height";
        public const string AttrSource = "src";
        public const string AttrFrameRate = "fps";
        public const string AttrAlign = "align";
        public const string AttrVAlign = "valign";
        public const string BlockWidthDefault = "0";

        // Keywords.
        public const string EffectShadow = "shadow";
        public const string EffectOutline = "outline";
        public static readonly string[] AlignNames = { "left", "right", "center", "justify" };
        public const string VAlignTop = "top";
        public const string VAlignMiddle = "middle";
        public const string VAlignBottom = "bottom";

        // Entities, replaced in this order after a word is cut.
        public const string EntityBlank = "&nbsp;";
        public const string Blank = " ";
        public const string EntityLess = "&lt;";
        public const string Less = "<";
        public const string EntityGreater = "&gt;";
        public const string Greater = ">";

        // Log formats.
        public const string UnknownTagFormat = "unknown tag dropped: <{0}>";
        public const string BadAmountText = "bad effect amount (0): ";
        public const string BlockTooWideFormat = "a block wider than a fresh line, dropped after {0}";
        public const string BlockNoWidthText = "block without any width";
        public const string BlockTooDeepFormat = "blocks nested deeper than {0}, the inner ones are laid out flat";
        public const string ImageTooWideFormat = "image is wider than a fresh line, it is dropped: {0}";
        public const string BadAlignFormat = "unknown align, using left: {0}";
        public const string BadVAlignFormat = "unknown valign, use bottom: {0}";
        public const string UnhandledTagFormat = "tag not handled here {0}";
        public const string PoolLeakWarningText = "pooled object never released: ";
        public const string PooledListNullText = "null";
        public const string TagFormat = "<{0}{1}>";
        public const string ClosingMark = "end: ";
        public const string TextTokenMark = "text:";
        public const string NullChunkText = "(none)";
        public const string LineFormat = "line ({0})";
        public const string SinkFormat = "[{0}] {1}";

        // Configuration and devices.
        public const string DefaultFace = "DejaVu Sans";
        public const string LinkMessage = "OnRichTextLink";
        public const string BoldMark = "b";
        public const string ItalicMark = "i";
        public const string FontFormat = "{0}/{1}{2}{3}";
        public const string ConsoleUpdateText = "console device: update";
        public const string ConsoleFillFormat = "fill {0} {1} {2}";
        public const string ConsoleTextFormat = "text {0} id={1} {2} {3} \"{4}\" pass={5} kind={6} {7} amount={8} link={9} ctx={10}";
        // The planar mirror's material properties and the names of what it makes.
        public const string MirrorTextureProperty = "_ReflectionTex";
        public const string MirrorMatrixProperty = "_ReflectionMatrix";
        public const string MirrorTextureNamePrefix = "__MirrorReflection";
        public const string MirrorCameraNamePrefix = "Mirror Refl Camera id";
        public const string MirrorCameraNameSeparator = " for ";
        public const string MirrorCameraExtraComponent = "FlareLayer";

        public const string ConsoleImageFormat = "image {0} id={1} {2} {3} link={4} ctx={5}";
    }
}
