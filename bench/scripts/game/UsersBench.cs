// A user list reply of 500 users with two pets each (about 220 KB) into the game's
// records, against System.Json with a loop copying the same fields with the same
// conversions into plain objects: the game side decodes with JsonUtil and hands
// every user entry to the user registry (the path of the user replies' handler),
// then every pet entry into that user's record. Each loop returns a count.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Json;
using System.Text;

namespace NorvaEngine.Tests
{
    public static class UsersBench
    {
        public const int Users = 500;
        static string reply;

        public class PlainPet
        {
            public int petId, ownerId, state, level, counter;
            public string name, dateText;
        }

        public class PlainUser
        {
            public int id, level, exp, kind, photoVersion, points, pointsCap, capacity;
            public string name, photoUrl, detailText2;
            public double coordX, coordY;
            public Dictionary<int, PlainPet> pets = new Dictionary<int, PlainPet>();
        }

        public static int Setup(int which, int count)
        {
            var text = new StringBuilder("{\"s\":\"0\",\"users\":[");
            for (int u = 0; u < Users; u++)
            {
                if (u > 0)
                    text.Append(',');
                text.AppendFormat(CultureInfo.InvariantCulture,
                    "{{\"uid\":\"{0}\",\"name\":\"{1}\",\"level\":\"{2}\",\"exp\":\"{3}\",\"kind\":\"{4}\",\"x\":\"{5}\",\"y\":\"{6}\"," +
                    "\"photo\":\"http%3A%2F%2Fphotos%2F{0}.jpg\",\"pv\":\"{7}\",\"detail\":{{\"dt2\":\"{8}\",\"ptc\":\"100\"," +
                    "\"pts\":\"{9}\",\"c\":\"{10}\"}},\"pets\":[",
                    10000 + u, Convert.ToBase64String(Encoding.UTF8.GetBytes("Player " + u)), u % 60, u * 13, 1 + u % 2, 17999999 + u,
                    -250000 - u, u % 9, Convert.ToBase64String(Encoding.UTF8.GetBytes("hello " + u)), u % 120, 2 + u % 5);
                for (int p = 0; p < 2; p++)
                    text.AppendFormat(CultureInfo.InvariantCulture,
                        "{0}{{\"pid\":\"{1}\",\"owner\":\"{2}\",\"state\":\"{3}\",\"date\":\"2026-04-0{4} 10:00:00\",\"pname\":\"Pet {1}\"," +
                        "\"plevel\":\"{5}\",\"pcount\":\"{6}\"}}", p > 0 ? "," : "", u * 10 + p, 10000 + u, p * 100, 1 + p, p + u % 30, u % 7);
                text.Append("]}");
            }
            reply = text.Append("]}").ToString();
            UserDataManager.Instance.Clear();
            return reply.Length;
        }

        public static int Game(int which, int count)
        {
            int pets = 0;
            for (int n = 0; n < count; n++)
            {
                var result = (Hashtable)JsonUtil.Decode(reply);
                foreach (object entry in (ArrayList)result["users"])
                {
                    UserData user = UserDataManager.Instance.ParseUser(entry, true);
                    var list = ((Hashtable)entry)[GameProtocolTable.UserPetsKey] as ArrayList;
                    if (list == null)
                        continue;
                    foreach (object pet in list)
                    {
                        user.SetEntry(PetData.FromEntry((Hashtable)pet, user.GetPet(CommonUtil.GetValue((Hashtable)pet, GameProtocolTable.PetIdKey, 0))));
                        pets++;
                    }
                }
            }
            return pets;
        }

        static int Int(JsonValue value, string key) { return value.ContainsKey(key) ? int.Parse((string)value[key], CultureInfo.InvariantCulture) : 0; }
        static string Text(JsonValue value, string key) { return value.ContainsKey(key) ? (string)value[key] : ""; }

        public static int Anchor(int which, int count)
        {
            var users = new Dictionary<int, PlainUser>();
            int pets = 0;
            for (int n = 0; n < count; n++)
            {
                JsonValue result = JsonValue.Parse(reply);
                foreach (JsonValue entry in (JsonArray)result["users"])
                {
                    int id = Int(entry, "uid");
                    PlainUser user;
                    if (!users.TryGetValue(id, out user))
                        users[id] = user = new PlainUser();
                    user.id = id;
                    user.name = Encoding.UTF8.GetString(Convert.FromBase64String(Text(entry, "name")));
                    user.level = Int(entry, "level");
                    user.exp = Math.Max(Int(entry, "exp"), 0);
                    user.kind = Int(entry, "kind");
                    user.coordX = long.Parse(Text(entry, "x"), CultureInfo.InvariantCulture) / 100000.0;
                    user.coordY = long.Parse(Text(entry, "y"), CultureInfo.InvariantCulture) / 100000.0;
                    user.photoUrl = Uri.UnescapeDataString(Text(entry, "photo"));
                    user.photoVersion = Int(entry, "pv");
                    JsonValue detail = entry["detail"];
                    user.detailText2 = Encoding.UTF8.GetString(Convert.FromBase64String(Text(detail, "dt2")));
                    user.pointsCap = Int(detail, "ptc");
                    user.points = Math.Max(Math.Min(Int(detail, "pts"), user.pointsCap), 0);
                    user.capacity = Math.Max(Int(detail, "c"), 2);
                    foreach (JsonValue pet in (JsonArray)entry["pets"])
                    {
                        var plain = new PlainPet {
                            petId = Int(pet, "pid"), ownerId = Int(pet, "owner"), state = Int(pet, "state"), dateText = Text(pet, "date"),
                            name = Text(pet, "pname"), level = Int(pet, "plevel"), counter = Int(pet, "pcount") };
                        user.pets[plain.petId] = plain;
                        pets++;
                    }
                }
            }
            return pets;
        }
    }
}
