/* The shader language's grammar: an LALR(1) parser that pulls tokens from the
   scanner and fills the parse tree (properties, sub-shaders, passes with their
   render state, texture stages and program variants). Render state is written
   into the top of a stack of templates, so a category or sub-shader sets state
   its passes inherit. There is no error recovery: the first syntax error ends
   the parse. */

%require "3.8"
%define api.pure full
%define api.prefix {tintscript}
%define api.token.prefix {TOK_}
%expect 0

%parse-param {Tintscript::ParseContext& context}
%lex-param {Tintscript::ParseContext& context}

%code requires {
#include <cstdint>
#include "Runtime/Shaders/Tintscript/internal/ParseContext.h"
}

%code {
#include <memory>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Tintscript/ChannelBindings.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/ShaderPlatforms.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderParser.h"

using namespace Tintscript;

namespace
{
int tintscriptlex(TINTSCRIPTSTYPE* value, ParseContext& context)
{
    return NextToken(context, *value);
}

void tintscripterror(ParseContext& context, const char* message)
{
    ++context.syntaxErrors;
    ReportParseError(context, message);
}

// Takes a scanner string: its text, and the string goes back to the allocator.
std::string Take(ParseContext& context, char* text)
{
    std::string result(text);
    context.FreeString(text);
    return result;
}

FloatValue ConstantValue(float value)
{
    FloatValue result;
    result.constant = value;
    result.nameID = -1;
    return result;
}

FloatValue PropertyValue(ParseContext& context, char* name)
{
    FloatValue result;
    result.constant = 0.0f;
    result.nameID = GetFastPropertyNameID(Take(context, name).c_str());
    return result;
}

VectorValue ColorValue(const FloatValue& x, const FloatValue& y, const FloatValue& z, const FloatValue& w)
{
    VectorValue result;
    result.nameID = -1;
    result.components[0] = x;
    result.components[1] = y;
    result.components[2] = z;
    result.components[3] = w;
    return result;
}

ParserVector4 Vector4(float x, float y, float z, float w)
{
    ParserVector4 result = {{x, y, z, w}};
    return result;
}

uint32_t PackCombiner(int a, int operation, int b, int scale)
{
    return uint32_t(scale) << 24 | uint32_t(a) << 16 | uint32_t(operation) << 8 | uint32_t(b);
}

// a * c + b and its kin: the third argument and the operation selector share
// the operation byte.
uint32_t PackThreeArgumentCombiner(int a, int c, int selector, int b, int scale)
{
    return uint32_t(scale) << 24 | uint32_t(a) << 16 | 0x8000u | uint32_t(selector) << 13 | uint32_t(c) << 8 | uint32_t(b);
}

void AddTag(ParseContext& context, char* name, char* value)
{
    const int nameID = GetShaderTagID(Take(context, name).c_str());
    const int valueID = GetShaderTagID(Take(context, value).c_str());
    if (context.tags != nullptr)
        (*context.tags)[nameID] = valueID;
}

void AddSubProgramVector(ParseContext& context, float index, char* name, float count, int type)
{
    const std::string text = Take(context, name);
    if (context.subProgram)
        context.subProgram->AddVectorParameter(text, TruncateToInt(index), type, TruncateToInt(count));
}

void AddSubProgramMatrix(ParseContext& context, float index, char* name, float rows, int type)
{
    const std::string text = Take(context, name);
    if (context.subProgram)
        context.subProgram->AddMatrixParameter(text, TruncateToInt(index), type, TruncateToInt(rows));
}

void AddSubProgramTexture(ParseContext& context, int index, char* name, int dimension, int sampler)
{
    const std::string text = Take(context, name);
    if (context.subProgram)
        context.subProgram->AddTextureParameter(text, index, sampler, dimension);
}

void BindChannel(ParseContext& context, ParserChannelBindings& table, char* source, int slot)
{
    AddChannelBinding(table, GetVertexChannelByName(Take(context, source).c_str()), slot, true, context.errors);
}

void StartSubProgram(ParseContext& context, const char* platform)
{
    if (IsSubProgramForOtherPlatform(context.platformIndex, platform))
        context.subProgram.reset();
    else
        context.subProgram = std::make_unique<ParserSubProgram>();
}

void EndSubProgram(ParseContext& context)
{
    if (context.subProgram && context.program)
        context.program->subPrograms.push_back(std::move(context.subProgram));
    context.subProgram.reset();
}

void EndProgram(ParseContext& context, char* typeText)
{
    const std::string type = Take(context, typeText);
    const int kind = GetParserProgramKind(type.c_str());
    if (kind < 0)
    {
        context.errors.AddError("Shader program had errors", context.line, false);
        context.program.reset();
        return;
    }
    if (context.pendingPrograms[kind])
        context.errors.AddError(FormatString("Shader program of type '%s' already exists", type.c_str()), context.line, false);
    context.pendingPrograms[kind] = std::move(context.program);
}

void CopyStencilDown(ParseContext& context)
{
    const ParserShaderState& block = context.stateStack[context.stateStack.size() - 1];
    ParserShaderState& below = context.stateStack[context.stateStack.size() - 2];
    below.stencilReference = block.stencilReference;
    below.stencilReadMask = block.stencilReadMask;
    below.stencilWriteMask = block.stencilWriteMask;
    below.stencil = block.stencil;
    below.stencilFront = block.stencilFront;
    below.stencilBack = block.stencilBack;
}
}
}

%union {
    TINTSCRIPTSTYPE() : code(0) {}
    int code;
    float number;
    char* string;
    Tintscript::FloatValue floatValue;
    Tintscript::VectorValue vectorValue;
    Tintscript::ParserVector4 vector4;
    uint32_t combiner;
}

%destructor { context.FreeString($$); } <string>

%token <string> IDENTIFIER STRING BRACKET_NAME
%token <number> NUMBER
%token <code> CULL_MODE BLEND_FACTOR BLEND_OP COMPARE STENCIL_OP COLOR_MASK COLOR_MATERIAL_MODE
%token <code> FOG_MODE TEXGEN_MODE CHANNEL SOURCE DIMENSION
%token PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY
%token CUSTOMEDITOR ON OFF SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG STENCIL COLORMASK
%token ALPHATOMASK CULL MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP
%token COLORMATERIAL COLOR LIGHTING PASS GRABPASS USEPASS SETTEXTURE PROGRAM SUBPROGRAM
%token GPUPROGRAMID KEYWORDS FLOAT VECTOR MATRIX MATRIXHALF CONSTBUFFER BINDCB SETBUFFER
%token VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT
%token CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY REF READMASK WRITEMASK COMP COMPFRONT COMPBACK STENCILPASS FAIL ZFAIL
%token PASSFRONT FAILFRONT ZFAILFRONT PASSBACK FAILBACK ZFAILBACK

%type <floatValue> float_value blend_factor blend_operation comparison stencil_operation cull_value
%type <floatValue> color_mask switch_value
%type <code> on_off combine_source combine_operator combine_scale
%type <vectorValue> color_value
%type <vector4> vector_literal
%type <combiner> combine_expression

%%

shader:
    SHADER STRING
        {
            const std::string name = Take(context, $2);
            context.shader.name = name;
            SetCurrentShaderName(name.c_str());
        }
    '{' properties shader_items '}'
    ;

shader_items:
    %empty
  | shader_items shader_item
    ;

shader_item:
    category
  | sub_shader
  | fallback_item
  | custom_editor
    ;

category:
    CATEGORY '{' { context.PushState(); } state_commands shader_items '}' { context.PopState(); }
    ;

sub_shader:
    SUBSHADER '{'
        {
            context.PushState();
            context.subShaderPasses.clear();
        }
    sub_shader_body '}'
        {
            std::unique_ptr<ParserSubShader> subShader = std::make_unique<ParserSubShader>();
            subShader->passes = std::move(context.subShaderPasses);
            subShader->tags = context.Top().tags;
            subShader->lod = context.Top().lod;
            context.shader.subShaders.push_back(std::move(subShader));
            context.subShaderPasses.clear();
            context.PopState();
        }
    ;

sub_shader_body:
    state_commands pass
  | sub_shader_body state_commands pass
    ;

fallback_item:
    FALLBACK STRING                     { context.shader.fallbackName = Take(context, $2); }
  | FALLBACK STRING ',' NUMBER          { context.shader.fallbackName = Take(context, $2); }
  | FALLBACK OFF                        { context.shader.fallbackOff = 1; }
  | DEPENDENCY STRING '=' STRING
        {
            std::string dependency = Take(context, $2);
            context.shader.dependencies.emplace_back(std::move(dependency), Take(context, $4));
        }
    ;

custom_editor:
    CUSTOMEDITOR STRING                 { context.shader.customEditorName = Take(context, $2); }
    ;

pass:
    PASS '{'
        {
            for (std::unique_ptr<ParserProgram>& program : context.pendingPrograms)
                program.reset();
            context.pendingStages.clear();
            context.PushState();
        }
    state_commands texture_stages '}'
        {
            std::unique_ptr<ParserPass> pass = std::make_unique<ParserPass>(context.Top());
            pass->textureStages = std::move(context.pendingStages);
            for (int kind = 0; kind < kParserProgramSlotCount; ++kind)
                pass->programs[kind] = std::move(context.pendingPrograms[kind]);
            context.subShaderPasses.push_back(std::move(pass));
            context.pendingStages.clear();
            context.PopState();
        }
  | GRABPASS '{' { context.grabPass = std::make_unique<ParserGrabPass>(); } grab_pass_items '}'
        {
            context.subShaderPasses.push_back(std::move(context.grabPass));
        }
  | USEPASS STRING
        {
            context.subShaderPasses.push_back(std::make_unique<ParserUsePass>(Take(context, $2)));
        }
    ;

grab_pass_items:
    %empty
  | grab_pass_items grab_pass_item
    ;

grab_pass_item:
    TAGS '{' { context.tags = &context.grabPass->tags; } tags '}'
  | NAME STRING                         { context.grabPass->name = ToUpperCopy(Take(context, $2)); }
  | STRING                              { context.grabPass->textureName = Take(context, $1); }
    ;

tags:
    %empty
  | tags tag
    ;

tag:
    IDENTIFIER '=' IDENTIFIER           { AddTag(context, $1, $3); }
  | STRING '=' STRING                   { AddTag(context, $1, $3); }
    ;

properties:
    %empty
  | PROPERTIES '{' property_list '}'
    ;

property_list:
    %empty
  | property_list property
    ;

property:
    attributes IDENTIFIER '(' STRING ','
        {
            context.propertyName = Take(context, $2);
            context.propertyDescription = Take(context, $4);
            context.textureDefault = TextureDefault();
        }
    type_and_default
    ;

attributes:
    %empty                              { context.attributes.clear(); }
  | attributes BRACKET_NAME             { context.attributes.push_back(Take(context, $2)); }
    ;

type_and_default:
    COLOR ')' '=' vector_literal
        {
            context.shader.AddColorProperty(context.propertyName, context.propertyDescription, context.attributes, $4.v);
        }
  | VECTOR ')' '=' vector_literal
        {
            context.shader.AddVectorProperty(context.propertyName, context.propertyDescription, context.attributes, $4.v);
        }
  | FLOAT ')' '=' vector_literal
        {
            context.shader.AddVectorProperty(context.propertyName, context.propertyDescription, context.attributes, $4.v);
        }
  | FLOAT ')' '=' NUMBER
        {
            context.shader.AddFloatProperty(context.propertyName, context.propertyDescription, context.attributes, $4);
        }
  | RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            context.shader.AddRangeProperty(context.propertyName, context.propertyDescription, context.attributes, $9, $3, $5);
        }
  | DIMENSION ')' '=' STRING texture_options_block
        {
            context.textureDefault.dimension = $1;
            context.textureDefault.defaultTextureName = Take(context, $4);
            context.shader.AddTextureProperty(context.propertyName, context.propertyDescription, context.attributes,
                                              context.textureDefault);
        }
    ;

texture_options_block:
    %empty
  | '{' texture_options '}'
    ;

texture_options:
    %empty
  | texture_options texture_option
    ;

texture_option:
    DIMENSION                           { }
  | TEXGEN TEXGEN_MODE                  { context.textureDefault.texGen = $2; }
  | MATRIX BRACKET_NAME                 { context.textureDefault.matrixName = Take(context, $2); }
  | LIGHTMAPMODE
    ;

vector_literal:
    '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'     { $$ = Vector4($2, $4, $6, $8); }
  | '(' NUMBER ',' NUMBER ',' NUMBER ')'                { $$ = Vector4($2, $4, $6, 1.0f); }
    ;

state_commands:
    %empty
  | state_commands state_command
    ;

state_command:
    LOD NUMBER                          { context.Top().lod = TruncateToInt($2); }
  | NAME STRING                         { context.Top().name = ToUpperCopy(Take(context, $2)); }
  | TAGS '{' { context.tags = &context.Top().tags; } tags '}'
  | BINDCHANNELS '{' { context.bindChannels = ParserChannelBindings(); } bindings '}'
        {
            MergeChannelBindings(context.Top().channels, context.bindChannels);
        }
  | MATERIAL '{' { context.PushState(); } material_items '}'
        {
            const ParserShaderState& block = context.stateStack[context.stateStack.size() - 1];
            ParserShaderState& below = context.stateStack[context.stateStack.size() - 2];
            below.materialAmbient = block.materialAmbient;
            below.materialDiffuse = block.materialDiffuse;
            below.materialSpecular = block.materialSpecular;
            below.materialEmission = block.materialEmission;
            below.shininess = block.shininess;
            context.PopState();
        }
  | FOG '{' { context.PushState(); } fog_items '}'
        {
            const ParserShaderState& block = context.stateStack[context.stateStack.size() - 1];
            ParserShaderState& below = context.stateStack[context.stateStack.size() - 2];
            below.fogColor = block.fogColor;
            below.fogMode = block.fogMode;
            below.fogDensity = block.fogDensity;
            below.fogStart = block.fogStart;
            below.fogEnd = block.fogEnd;
            context.PopState();
        }
  | COLOR color_value                   { context.Top().color = $2; }
  | LIGHTING on_off                     { context.Top().lighting = uint8_t($2); }
  | ALPHATOMASK switch_value            { context.Top().alphaToMask = $2; }
  | ZTEST comparison                    { context.Top().depthCompare = $2; }
  | ZTEST ON                            { context.Top().depthCompare = ConstantValue(4); }
  | ZTEST OFF                           { context.Top().depthCompare = ConstantValue(0); }
  | ZWRITE switch_value                 { context.Top().depthWrite = $2; }
  | COLORMATERIAL COLOR_MATERIAL_MODE   { context.Top().colorMaterialMode = $2; }
  | COLORMASK color_mask                { context.Top().colorMask = $2; }
  | ALPHATEST comparison float_value
        {
            context.Top().alphaTestCompare = $2;
            context.Top().alphaTestReference = $3;
        }
  | ALPHATEST ON float_value
        {
            context.Top().alphaTestCompare = ConstantValue(4);
            context.Top().alphaTestReference = $3;
        }
  | ALPHATEST OFF                       { context.Top().alphaTestCompare = ConstantValue(0); }
  | CULL cull_value                     { context.Top().cullMode = $2; }
  | CULL OFF                            { context.Top().cullMode = ConstantValue(0); }
  | BLEND blend_factor blend_factor ',' blend_factor blend_factor
        {
            context.Top().srcBlend = $2;
            context.Top().dstBlend = $3;
            context.Top().srcBlendAlpha = $5;
            context.Top().dstBlendAlpha = $6;
        }
  | BLEND blend_factor blend_factor
        {
            context.Top().srcBlend = $2;
            context.Top().dstBlend = $3;
            context.Top().srcBlendAlpha = $2;
            context.Top().dstBlendAlpha = $3;
        }
  | BLEND OFF
        {
            context.Top().srcBlend = ConstantValue(1);
            context.Top().dstBlend = ConstantValue(0);
            context.Top().srcBlendAlpha = ConstantValue(1);
            context.Top().dstBlendAlpha = ConstantValue(0);
        }
  | BLENDOP blend_operation ',' blend_operation
        {
            context.Top().blendOp = $2;
            context.Top().blendOpAlpha = $4;
        }
  | BLENDOP blend_operation
        {
            context.Top().blendOp = $2;
            context.Top().blendOpAlpha = $2;
        }
  | STENCIL '{' { context.PushState(); } stencil_items '}'
        {
            CopyStencilDown(context);
            context.PopState();
        }
  | SEPARATESPECULAR on_off             { context.Top().separateSpecular = uint8_t($2); }
  | OFFSET float_value ',' float_value
        {
            context.Top().slopeDepthBias = $2;
            context.Top().constantDepthBias = $4;
        }
  | GPUPROGRAMID NUMBER                 { context.Top().programSingleIndex = TruncateToInt($2); }
  | PROGRAM STRING '{' { context.program = std::make_unique<ParserProgram>(); } sub_programs '}'
        {
            EndProgram(context, $2);
        }
    ;

bindings:
    binding
  | bindings binding
    ;

binding:
    BIND STRING ',' CHANNEL             { BindChannel(context, context.bindChannels, $2, $4); }
    ;

material_items:
    %empty
  | material_items material_item
    ;

material_item:
    AMBIENT color_value                 { context.Top().materialAmbient = $2; }
  | DIFFUSE color_value                 { context.Top().materialDiffuse = $2; }
  | SPECULAR color_value                { context.Top().materialSpecular = $2; }
  | EMISSION color_value                { context.Top().materialEmission = $2; }
  | SHININESS float_value               { context.Top().shininess = $2; }
    ;

fog_items:
    %empty
  | fog_items fog_item
    ;

fog_item:
    COLOR color_value                   { context.Top().fogColor = $2; }
  | MODE FOG_MODE                       { context.Top().fogMode = $2; }
  | DENSITY float_value                 { context.Top().fogDensity = $2; }
  | RANGE float_value ',' float_value
        {
            context.Top().fogStart = $2;
            context.Top().fogEnd = $4;
        }
    ;

stencil_items:
    %empty
  | stencil_items stencil_item
    ;

stencil_item:
    REF float_value                     { context.Top().stencilReference = $2; }
  | READMASK float_value                { context.Top().stencilReadMask = $2; }
  | WRITEMASK float_value               { context.Top().stencilWriteMask = $2; }
  | COMP comparison                     { context.Top().stencil.compare = $2; }
  | STENCILPASS stencil_operation       { context.Top().stencil.pass = $2; }
  | FAIL stencil_operation              { context.Top().stencil.fail = $2; }
  | ZFAIL stencil_operation             { context.Top().stencil.depthFail = $2; }
  | COMPFRONT comparison                { context.Top().stencilFront.compare = $2; }
  | PASSFRONT stencil_operation         { context.Top().stencilFront.pass = $2; }
  | FAILFRONT stencil_operation         { context.Top().stencilFront.fail = $2; }
  | ZFAILFRONT stencil_operation        { context.Top().stencilFront.depthFail = $2; }
  | COMPBACK comparison                 { context.Top().stencilBack.compare = $2; }
  | PASSBACK stencil_operation          { context.Top().stencilBack.pass = $2; }
  | FAILBACK stencil_operation          { context.Top().stencilBack.fail = $2; }
  | ZFAILBACK stencil_operation         { context.Top().stencilBack.depthFail = $2; }
    ;

texture_stages:
    %empty
  | texture_stages texture_stage
    ;

texture_stage:
    SETTEXTURE BRACKET_NAME
        {
            context.stage = ParserTextureStage();
            context.stage.textureID = GetFastPropertyNameID(Take(context, $2).c_str());
        }
    stage_body                          { context.pendingStages.push_back(context.stage); }
    ;

stage_body:
    %empty
  | '{' stage_items '}'
    ;

stage_items:
    %empty
  | stage_items stage_item
    ;

stage_item:
    CONSTANTCOLOR color_value
        {
            context.stage.constantColor = $2;
            context.stage.hasConstantColor = 1;
        }
  | COMBINE combine_expression
        {
            context.stage.colorCombiner = $2;
            context.stage.alphaCombiner = $2;
        }
  | COMBINE combine_expression ',' combine_expression
        {
            context.stage.colorCombiner = $2;
            context.stage.alphaCombiner = $4 | kCombinerAlphaArguments;
        }
  | MATRIX BRACKET_NAME
        {
            context.stage.matrixID = GetFastPropertyNameID(Take(context, $2).c_str());
        }
    ;

combine_expression:
    combine_source combine_scale
        { $$ = PackCombiner($1, kCombinerOpReplace, kCombinerSourcePrevious, $2); }
  | combine_source '*' combine_source combine_scale
        { $$ = PackCombiner($1, kCombinerOpModulate, $3, $4); }
  | combine_source combine_operator combine_source combine_scale
        { $$ = PackCombiner($1, $2, $3, $4); }
  | combine_source '*' combine_source '+' combine_source combine_scale
        { $$ = PackThreeArgumentCombiner($1, $3, 1, $5, $6); }
  | combine_source '*' combine_source '+' '-' combine_source combine_scale
        { $$ = PackThreeArgumentCombiner($1, $3, 2, $6, $7); }
  | combine_source '*' combine_source '-' combine_source combine_scale
        { $$ = PackThreeArgumentCombiner($1, $3, 3, $5, $6); }
    ;

combine_source:
    SOURCE                              { $$ = $1; }
  | ONE '-' SOURCE                      { $$ = $3 + kCombinerSourceOneMinus; }
    ;

combine_operator:
    '+'                                 { $$ = kCombinerOpAdd; }
  | '+' '-'                             { $$ = kCombinerOpAddSigned; }
  | '-'                                 { $$ = kCombinerOpSubtract; }
  | DOT3                                { $$ = kCombinerOpDot3; }
  | DOT3RGBA                            { $$ = kCombinerOpDot3RGBA; }
  | LERP '(' SOURCE ')'                 { $$ = kCombinerThreeArguments + $3; }
    ;

combine_scale:
    %empty                              { $$ = 1; }
  | DOUBLE                              { $$ = 2; }
  | QUAD                                { $$ = 4; }
    ;

sub_programs:
    %empty
  | sub_programs sub_program
    ;

sub_program:
    SUBPROGRAM STRING '{' { StartSubProgram(context, $2); } sub_program_items '}'
        {
            context.FreeString($2);
            EndSubProgram(context);
        }
  | SUBPROGRAM '{' { StartSubProgram(context, nullptr); } sub_program_items '}'
        {
            EndSubProgram(context);
        }
    ;

sub_program_items:
    %empty
  | sub_program_items sub_program_item
    ;

sub_program_item:
    STRING
        {
            const std::string text = Take(context, $1);
            if (context.subProgram)
                context.subProgram->text += text;
        }
  | BIND STRING CHANNEL
        {
            if (context.subProgram)
                BindChannel(context, context.subProgram->channels, $2, $3);
            else
                context.FreeString($2);
        }
  | FLOAT NUMBER BRACKET_NAME                   { AddSubProgramVector(context, $2, $3, 1, kParserParamFloat); }
  | VECTOR NUMBER BRACKET_NAME                  { AddSubProgramVector(context, $2, $3, 4, kParserParamFloat); }
  | VECTOR NUMBER BRACKET_NAME NUMBER           { AddSubProgramVector(context, $2, $3, $4, kParserParamFloat); }
  | SCALARINT NUMBER BRACKET_NAME               { AddSubProgramVector(context, $2, $3, 1, kParserParamInt); }
  | VECTORINT NUMBER BRACKET_NAME NUMBER        { AddSubProgramVector(context, $2, $3, $4, kParserParamInt); }
  | SCALARBOOL NUMBER BRACKET_NAME              { AddSubProgramVector(context, $2, $3, 1, kParserParamBool); }
  | VECTORBOOL NUMBER BRACKET_NAME NUMBER       { AddSubProgramVector(context, $2, $3, $4, kParserParamBool); }
  | SCALARHALF NUMBER BRACKET_NAME              { AddSubProgramVector(context, $2, $3, 1, kParserParamHalf); }
  | VECTORHALF NUMBER BRACKET_NAME NUMBER       { AddSubProgramVector(context, $2, $3, $4, kParserParamHalf); }
  | SCALARSHORT NUMBER BRACKET_NAME             { AddSubProgramVector(context, $2, $3, 1, kParserParamShort); }
  | VECTORSHORT NUMBER BRACKET_NAME NUMBER      { AddSubProgramVector(context, $2, $3, $4, kParserParamShort); }
  | MATRIX NUMBER BRACKET_NAME                  { AddSubProgramMatrix(context, $2, $3, 4, kParserParamFloat); }
  | MATRIX NUMBER BRACKET_NAME NUMBER           { AddSubProgramMatrix(context, $2, $3, $4, kParserParamFloat); }
  | MATRIXHALF NUMBER BRACKET_NAME              { AddSubProgramMatrix(context, $2, $3, 4, kParserParamHalf); }
  | MATRIXHALF NUMBER BRACKET_NAME NUMBER       { AddSubProgramMatrix(context, $2, $3, $4, kParserParamHalf); }
  | SETTEXTURE NUMBER BRACKET_NAME DIMENSION
        {
            AddSubProgramTexture(context, TruncateToInt($2), $3, $4, TruncateToInt($2));
        }
  | SETTEXTURE NUMBER BRACKET_NAME DIMENSION NUMBER
        {
            AddSubProgramTexture(context, TruncateToInt($2), $3, $4, TruncateToInt($5));
        }
  | SETTEXTURE BRACKET_NAME DIMENSION
        {
            const int count = context.subProgram ? static_cast<int>(context.subProgram->textureParams.size()) : 0;
            AddSubProgramTexture(context, count, $2, $3, count);
        }
  | KEYWORDS '{' { context.keywords.clear(); } keyword_names '}'
        {
            std::string failed;
            if (context.subProgram && !context.subProgram->SetKeywords(context.keywords, failed))
            {
                // A variant with a keyword that has no bit could never be chosen right.
                ErrorString(FormatString("Shader '%s': sub-program dropped, its keyword '%s' finds all 64 keyword slots taken (line %d)",
                                         context.shader.name.c_str(), failed.c_str(), context.line));
                context.subProgram.reset();
            }
        }
  | CONSTBUFFER STRING NUMBER
        {
            const std::string name = Take(context, $2);
            if (context.subProgram)
                context.subProgram->AddConstantBuffer(name, TruncateToInt($3));
        }
  | BINDCB STRING NUMBER
        {
            const std::string name = Take(context, $2);
            if (context.subProgram)
                context.subProgram->AddConstantBufferBinding(name, TruncateToInt($3));
        }
  | SETBUFFER NUMBER BRACKET_NAME
        {
            const std::string name = Take(context, $3);
            if (context.subProgram)
                context.subProgram->AddBufferParameter(name, TruncateToInt($2));
        }
    ;

keyword_names:
    %empty
  | keyword_names STRING                { context.keywords.push_back(Take(context, $2)); }
    ;

float_value:
    NUMBER                              { $$ = ConstantValue($1); }
  | BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
    ;

blend_factor:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | BLEND_FACTOR                        { $$ = ConstantValue(float($1)); }
    ;

blend_operation:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | BLEND_OP                            { $$ = ConstantValue(float($1)); }
    ;

comparison:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | COMPARE                             { $$ = ConstantValue(float($1)); }
    ;

stencil_operation:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | STENCIL_OP                          { $$ = ConstantValue(float($1)); }
    ;

cull_value:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | CULL_MODE                           { $$ = ConstantValue(float($1)); }
    ;

color_mask:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | COLOR_MASK                          { $$ = ConstantValue(float($1)); }
  | OFF                                 { $$ = ConstantValue(0); }
    ;

switch_value:
    BRACKET_NAME                        { $$ = PropertyValue(context, $1); }
  | ON                                  { $$ = ConstantValue(1); }
  | OFF                                 { $$ = ConstantValue(0); }
    ;

on_off:
    ON                                  { $$ = 1; }
  | OFF                                 { $$ = 0; }
    ;

color_value:
    '(' float_value ',' float_value ',' float_value ',' float_value ')'
        { $$ = ColorValue($2, $4, $6, $8); }
  | '(' float_value ',' float_value ',' float_value ')'
        { $$ = ColorValue($2, $4, $6, ConstantValue(1)); }
  | BRACKET_NAME
        {
            $$ = ColorValue(ConstantValue(0), ConstantValue(0), ConstantValue(0), ConstantValue(0));
            $$.nameID = GetFastPropertyNameID(Take(context, $1).c_str());
        }
    ;

%%

namespace Tintscript
{
int ParseShader(ParseContext& context)
{
    return tintscriptparse(context);
}
}
