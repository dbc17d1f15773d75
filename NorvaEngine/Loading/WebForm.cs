// The fields of a form post, sent url-encoded until a binary part makes it a
// multipart body with a random boundary.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace NorvaEngine
{
    public class WebForm
    {
        List<byte[]> partData;
        List<string> fieldNames;
        List<string> fileNames;
        List<string> contentTypes;
        byte[] boundary;
        bool hasFileParts;

        public WebForm()
        {
            partData = new List<byte[]>();
            fieldNames = new List<string>();
            fileNames = new List<string>();
            contentTypes = new List<string>();
            hasFileParts = false;
            // 40 characters from 0-9, A-Z and a-z, each equally likely.
            boundary = new byte[40];
            for (int i = 0; i < 40; i++)
            {
                int r = Random.Range(48, 110);
                if (r > 57)
                    r += 7;
                if (r > 90)
                    r += 6;
                boundary[i] = (byte)r;
            }
        }

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding e)
        {
            fieldNames.Add(fieldName);
            fileNames.Add(null);
            partData.Add(e.GetBytes(value));
            contentTypes.Add("text/plain; charset=\"" + e.WebName + "\"");
        }

        public void AddField(string fieldName, int i)
        {
            AddField(fieldName, i.ToString());
        }

        public void AddBinaryData(string fieldName, byte[] contents)
        {
            AddBinaryData(fieldName, contents, null, null);
        }

        public void AddBinaryData(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryData(fieldName, contents, fileName, null);
        }

        public void AddBinaryData(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            hasFileParts = true;
            bool isPng = contents.Length > 8 && contents[0] == 0x89 && contents[1] == 0x50 && contents[2] == 0x4e &&
                         contents[3] == 0x47 && contents[4] == 0x0d && contents[5] == 0x0a && contents[6] == 0x1a &&
                         contents[7] == 0x0a;
            if (fileName == null)
                fileName = fieldName + (isPng ? ".png" : ".dat");
            if (mimeType == null)
                mimeType = isPng ? "image/png" : "application/octet-stream";
            fieldNames.Add(fieldName);
            fileNames.Add(fileName);
            partData.Add(contents);
            contentTypes.Add(mimeType);
        }

        public Hashtable headers
        {
            get
            {
                Hashtable result = new Hashtable();
                if (hasFileParts)
                    result["Content-Type"] =
                        "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(boundary, 0, boundary.Length) + "\"";
                else
                    result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] data
        {
            get { return hasFileParts ? MultipartData() : UrlEncodedData(); }
        }

        byte[] UrlEncodedData()
        {
            byte[] ampersand = WWW.DefaultEncoding.GetBytes("&");
            byte[] equal = WWW.DefaultEncoding.GetBytes("=");
            using (MemoryStream body = new MemoryStream(1024))
            {
                for (int i = 0; i < partData.Count; i++)
                {
                    byte[] name = WebTranscoder.UrlEncode(Encoding.UTF8.GetBytes(fieldNames[i]));
                    byte[] value = WebTranscoder.UrlEncode(partData[i]);
                    if (i > 0)
                        body.Write(ampersand, 0, ampersand.Length);
                    body.Write(name, 0, name.Length);
                    body.Write(equal, 0, equal.Length);
                    body.Write(value, 0, value.Length);
                }
                return body.ToArray();
            }
        }

        byte[] MultipartData()
        {
            byte[] dashes = WWW.DefaultEncoding.GetBytes("--");
            byte[] lineBreak = WWW.DefaultEncoding.GetBytes("\r\n");
            byte[] contentTypeLabel = WWW.DefaultEncoding.GetBytes("Content-Type: ");
            byte[] dispositionOpener = WWW.DefaultEncoding.GetBytes("Content-disposition: form-data; name=\"");
            byte[] fileNameOpener = WWW.DefaultEncoding.GetBytes("; filename=\"");
            byte[] quote = WWW.DefaultEncoding.GetBytes("\"");
            using (MemoryStream body = new MemoryStream(1024))
            {
                for (int i = 0; i < partData.Count; i++)
                {
                    Write(body, lineBreak);
                    Write(body, dashes);
                    Write(body, boundary);
                    Write(body, lineBreak);
                    Write(body, contentTypeLabel);
                    Write(body, Encoding.UTF8.GetBytes(contentTypes[i]));
                    Write(body, lineBreak);
                    Write(body, dispositionOpener);
                    Write(body, Encoding.UTF8.GetBytes(HeaderName(fieldNames[i])));
                    Write(body, quote);
                    if (fileNames[i] != null)
                    {
                        Write(body, fileNameOpener);
                        Write(body, Encoding.UTF8.GetBytes(HeaderName(fileNames[i])));
                        Write(body, quote);
                    }
                    Write(body, lineBreak);
                    Write(body, lineBreak);
                    Write(body, partData[i]);
                }
                Write(body, lineBreak);
                Write(body, dashes);
                Write(body, boundary);
                Write(body, dashes);
                Write(body, lineBreak);
                return body.ToArray();
            }
        }

        // A name that is not plain ASCII, or could be read as one, becomes an encoded-word.
        static string HeaderName(string name)
        {
            if (!WebTranscoder.IsSevenBitClean(Encoding.UTF8.GetBytes(name)) || name.IndexOf("=?") > -1)
                return "=?" + Encoding.UTF8.HeaderName + "?Q?" + WebTranscoder.QEncode(name, Encoding.UTF8) + "?=";
            return name;
        }

        static void Write(MemoryStream body, byte[] bytes)
        {
            body.Write(bytes, 0, bytes.Length);
        }
    }
}
