// The parameter object: one write filling the table, the texts, the socket form
// and the HTTP form; parsing replies; secrets in its debug text; the request
// parameter builder; seeded mutations of a reply.
using System;
using System.Collections;
using System.Text;
using Mpx.Entities.Data;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ParamObjectTests
    {
        static string FormText(ParamObject param) { return Encoding.UTF8.GetString(param.GetFormData()); }

        [Test]
        public void ABooleanTravelsAsItsDigit()
        {
            var param = new ParamObject();
            param.Put("on", true);
            Assert.AreEqual(true, param.Params["on"]);
            Assert.AreEqual(GameProtocolTable.TrueText, param.ValueTexts["on"]);
            Assert.AreEqual(GameProtocolTable.TrueText, param.DataObject.GetUtfString("on"));
            Assert.AreEqual("on=" + GameProtocolTable.TrueText, FormText(param));
            Assert.IsTrue(param.GetParam<bool>("on"));
            param.Put("off", false);
            Assert.AreEqual(GameProtocolTable.FalseText, param.DataObject.GetUtfString("off"));
            Assert.AreEqual(GameProtocolTable.SuccessStatus, GameProtocolTable.FalseText);
            Assert.AreEqual(GameProtocolTable.ErrorStatus, GameProtocolTable.TrueText);
        }

        [Test]
        public void TheTextsAgreeWithThePlugInModule()
        {
            Assert.AreEqual(CommonUtil.TrueMarker, GameProtocolTable.TrueText);
            Assert.AreEqual(CommonUtil.InnerSeparator, GameProtocolTable.InnerSeparator);
            Assert.AreEqual(CommonUtil.OuterSeparator, GameProtocolTable.OuterSeparator);
        }

        [Test]
        public void NullIsTheEmptyTextButStaysNullInTheTable()
        {
            var param = new ParamObject();
            param.Put("none", null);
            Assert.IsTrue(param.HasParam("none"));
            Assert.IsNull(param.Params["none"]);
            Assert.AreEqual("", param.ValueTexts["none"]);
            Assert.AreEqual("", param.DataObject.GetUtfString("none"));
            Assert.AreEqual(4, param.GetParam("none", 4));
        }

        [Test]
        public void ASecondPutReplacesAllButTheForm()
        {
            var param = new ParamObject();
            param.Put("k", 1);
            param.Put("k", 2);
            Assert.AreEqual(2, param.Params["k"]);
            Assert.AreEqual("2", param.ValueTexts["k"]);
            Assert.AreEqual("2", param.DataObject.GetUtfString("k"));
            Assert.AreEqual(1, param.DataObject.Size());
            Assert.AreEqual("k=1&k=2", FormText(param));
            Assert.AreEqual(2, param.GetInt("k"));
            Assert.AreEqual(2L, param.GetLong("k"));
        }

        [Test]
        public void OnlyIntegerListsKeepATypedSocketForm()
        {
            var param = new ParamObject();
            param.Put("ids", new ArrayList { 1, 2, 3 });
            IMpDataArray array = param.DataObject.GetMpArray("ids");
            Assert.AreEqual(3, array.Size());
            Assert.AreEqual(3, array.GetInt(2));
            Assert.AreEqual(typeof(ArrayList).ToString(), param.ValueTexts["ids"]);

            Assert.Throws<InvalidCastException>(() => param.Put("mixed", new ArrayList { 1, "two" }));
            Assert.IsTrue(param.HasParam("mixed"));
            Assert.IsTrue(param.ValueTexts.ContainsKey("mixed"));
            Assert.IsFalse(param.DataObject.ContainsKey("mixed"));
            Assert.Throws<NullReferenceException>(() => param.Put("holes", new ArrayList { null }));
            Assert.Throws<NullReferenceException>(() => param.Put(null, 1));
            Assert.Throws<NullReferenceException>(() => param.PutBytes(null, new byte[1]));
        }

        [Test]
        public void BytesGoToTheFormAndTheSocketFormAsThey()
        {
            var param = new ParamObject();
            byte[] bytes = { 1, 2, 3 };
            param.PutBytes("voice", bytes, "voice.spx", "audio/speex");
            Assert.AreSame(bytes, param.Params["voice"]);
            Assert.AreSame(bytes, param.DataObject.GetByteArray("voice").Bytes);
            Assert.IsFalse(param.ValueTexts.ContainsKey("voice"));
            string body = FormText(param);
            StringAssert.Contains("name=\"voice\"; filename=\"voice.spx\"", body);
            StringAssert.Contains("audio/speex", body);
        }

        [Test]
        public void WithoutAFormTheOtherFormsStillFill()
        {
            var param = new ParamObject(false);
            Assert.IsNull(param.Form);
            Assert.IsNull(param.GetFormData());
            param.Put("k", "v");
            param.PutBytes("b", new byte[] { 9 });
            Assert.AreEqual("v", param.GetParam<string>("k"));
            Assert.AreEqual("v", param.DataObject.GetUtfString("k"));
            Assert.AreEqual("v", param.ValueTexts["k"]);
        }

        [Test]
        public void RemovingAParameterLeavesTheOtherForms()
        {
            var param = new ParamObject();
            param.Put("k", "v");
            param.SetParam("plain", 3);
            param.RemoveParam("k");
            Assert.IsFalse(param.HasParam("k"));
            Assert.IsTrue(param.DataObject.ContainsKey("k"));
            Assert.IsTrue(param.ValueTexts.ContainsKey("k"));
            Assert.IsFalse(param.DataObject.ContainsKey("plain"), "SetParam touches the table only");
            Assert.IsTrue(param.HasParamValue(3));
        }

        [Test]
        public void ParsingReplies()
        {
            ParamObject list = ParamObject.Parse("[1,2]", false);
            Assert.IsTrue(list.IsList);
            Assert.AreEqual(2, list.ResultList.Count);
            Assert.IsNotNull(list.Result);
            Assert.AreEqual(0, list.Result.Count);

            ParamObject number = ParamObject.Parse("7", false);
            Assert.IsFalse(number.IsList);
            Assert.IsNull(number.Result);
            Assert.IsFalse(number.HasResult("x"));
            Assert.AreEqual(5, number.GetResult("x", 5));

            ParamObject text = ParamObject.Parse("<html>busy</html>", true);
            Assert.AreEqual("<html>busy</html>", text.RawText);
            Assert.AreEqual(0, text.Result.Count);
            Assert.IsNotNull(text.Form);

            ParamObject reply = ParamObject.FromJson("{\"s\": \"0\", \"n\": 12, \"b\": \"" + CommonUtil.EncodeBase64("Zoé") + "\"}");
            Assert.AreEqual(12, reply.GetResult<int>("n"));
            Assert.AreEqual("0", reply.GetResultValue("s"));
            Assert.AreEqual("Zoé", reply.GetResultBase64("b"));
            Assert.IsNull(reply.GetResultBase64("missing"));
            Assert.AreEqual("12", reply.GetResultObject("n"));
            Assert.IsTrue(reply.HasResultValue("12"));

            ParamObject toParams = ParamObject.FromJsonToParams("{\"k\": \"v\"}");
            Assert.AreEqual("v", toParams.GetParam<string>("k"));
            Assert.AreEqual("v", toParams.DataObject.GetUtfString("k"));

            var side = new ParamObject(false);
            Assert.AreSame(side, side.ReadParamsJson("{\"p\": 1}"));
            Assert.AreEqual(1, side.GetInt("p"));
            Assert.AreSame(side, side.ReadParamsJson("3"));
            Assert.AreEqual(1, side.GetInt("p"), "a top-level number leaves the table");
            Assert.IsNull(side.ReadParamsJson("not json"));
            Assert.IsNull(side.RawText);
            Assert.AreSame(side, side.ReadParamsJson("[4]"));
            Assert.IsTrue(side.IsList);
            Assert.AreEqual(1, side.ParamList.Count);
        }

        [Test]
        public void CopiesClearAndRelease()
        {
            var param = new ParamObject(false);
            param.Put("a", 1);
            param.CopyParamsToResult();
            Assert.AreEqual(1, param.GetResult<int>("a"));
            param.SetResult("r", "x");
            param.CopyResultToParams();
            Assert.AreEqual("x", param.DataObject.GetUtfString("r"));
            Assert.AreEqual("{\"r\":\"x\"}", JsonUtil.ToJson(new Hashtable { { "r", param.GetParam<string>("r") } }));
            param.Clear();
            Assert.AreEqual(0, param.Params.Count);
            Assert.AreEqual(0, param.Result.Count);
            param.Release();
            Assert.IsNull(param.Params);
            Assert.IsNull(param.Result);
            Assert.IsNull(param.ValueTexts);
            Assert.IsNotNull(param.DataObject);
        }

        [Test]
        public void ServerObjectsFillEitherSide()
        {
            var data = new MpDataObject();
            data.PutInt("n", 3);
            var nested = new MpDataObject();
            nested.PutUtfString("t", "x");
            data.PutMpObject("o", nested);
            var param = new ParamObject(false);
            param.LoadResult(data);
            Assert.AreEqual(3, param.GetResult<int>("n"));
            Assert.AreEqual("x", param.GetResult<Hashtable>("o")["t"]);
            param.Params = null;
            param.LoadParams(data);
            Assert.AreEqual(3, param.GetInt("n"));
            Assert.AreEqual("{\"t\":\"x\"}", JsonUtil.ToJson(param.GetParam<Hashtable>("o")));
        }

        [Test]
        public void TheDebugTextMasksSecretsAndReleaseBuildsShowNothing()
        {
            var param = new ParamObject(false);
            param.Put(GameProtocolTable.PasswordKey, "hunter2");
            param.Put(GameProtocolTable.TokenKey, 12345);
            param.Put("user", "ann");
            param.SetResult(GameProtocolTable.ReceiptKey, "MIIT-receipt");
            bool saved = LogUtil.isDebugBuild;
            try
            {
                LogUtil.isDebugBuild = false;
                Assert.AreEqual("", param.ToString());
                LogUtil.isDebugBuild = true;
                string text = param.ToString();
                StringAssert.DoesNotContain("hunter2", text);
                StringAssert.DoesNotContain("12345", text);
                StringAssert.DoesNotContain("MIIT", text);
                StringAssert.Contains("ann", text);
            }
            finally
            {
                LogUtil.isDebugBuild = saved;
            }
            Assert.AreEqual("hunter2", param.DataObject.GetUtfString(GameProtocolTable.PasswordKey), "the wire form keeps it");
            StringAssert.Contains("hunter2", param.ParamsToJson());
        }

        [Test]
        public void MutatedRepliesParseWithoutFailing()
        {
            foreach (string text in SeededMutations.Of(JsonUtilTests.Reply, "{}[]:,\"\\ nt0", 3000, 101))
            {
                ParamObject parsed = ParamObject.Parse(text, false);
                if (parsed.RawText != null)
                    Assert.AreEqual(text, parsed.RawText);
                Assert.AreEqual(parsed.IsList, parsed.ResultList != null, text);
                if (parsed.Result != null)
                    ParamObject.ParseToParams(parsed.ResultToJson(), false);
            }
        }

        [Test]
        public void TheBuilderPutsModuleAndActionFirst()
        {
            ParamObject built = RequestParamBuilder.BuildParamObject(null, "M", "A", new object[0]);
            Assert.AreEqual("M", built.GetParam<string>(GameProtocolTable.ModuleKey));
            Assert.AreEqual("A", built.GetParam<string>(GameProtocolTable.ActionKey));
            Assert.AreEqual(2, built.Params.Count);
            Assert.AreEqual(GameProtocolTable.ModuleKey + "=M&" + GameProtocolTable.ActionKey + "=A", FormText(built));

            ParamObject onTop = RequestParamBuilder.BuildParamObject(built, "M2", "A", "uid", 7, "flag", false);
            Assert.AreSame(built, onTop);
            Assert.AreEqual("M2", built.GetParam<string>(GameProtocolTable.ModuleKey));
            Assert.AreEqual(7, built.GetInt("uid"));
            Assert.AreEqual(GameProtocolTable.FalseText, built.ValueTexts["flag"]);

            ParamObject plain = RequestParamBuilder.BuildParamObject("M", "A", "k", "v");
            Assert.AreEqual("v", plain.GetParam<string>("k"));
            Assert.IsNotNull(plain.Form);

            var odd = new ParamObject(false);
            Assert.Throws<IndexOutOfRangeException>(() => RequestParamBuilder.BuildParamObject(odd, "M", "A", "k", 1, "last"));
            Assert.AreEqual(1, odd.GetInt("k"));
            Assert.IsFalse(odd.HasParam("last"));
        }
    }
}
