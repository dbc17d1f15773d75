// Server error codes to readable messages; {n} stands for the n-th parameter.
using System.Collections.Generic;
using System.Globalization;

namespace Mpx.Core
{
    public static class MpErrorCodes
    {
        const string CreationFailedText = "Room creation failed: {0}";

        static readonly Dictionary<int, string> errorsByCode = new Dictionary<int, string>
        {
            { 0, "Client API version is obsolete: {0}; required version: {1}" },
            { 1, "Requested Zone {0} does not exist" },
            { 2, "User name {0} is not recognized" },
            { 3, "Wrong password for user {0}" },
            { 4, "User {0} is banned" },
            { 5, "Zone {0} is full" },
            { 6, "User {0} is already logged in Zone {1}" },
            { 7, "The server is full" },
            { 8, "Zone {0} is currently inactive" },
            { 9, "User name {0} contains bad words; filtered: {1}" },
            { 10, "Guest users not allowed in Zone {0}" },
            { 11, "IP address {0} is banned" },
            { 12, "A Room with the same name already exists: {0}" },
            { 13, "Requested Group is not available - Room: {0}; Group: {1}" },
            { 14, "Bad Room name length - Min: {0}; max: {1}; passed name length: {2}" },
            { 15, "Room name contains bad words: {0}" },
            { 16, "Zone is full; can't add Rooms anymore" },
            { 17, "You have exceeded the number of Rooms that you can create per session: {0}" },
            { 18, "Room creation failed, wrong parameter: {0}" },
            { 19, "User {0} already joined in Room" },
            { 20, "Room {0} is full" },
            { 21, "Wrong password for Room {0}" },
            { 22, "Requested Room does not exist" },
            { 23, "Room {0} is locked" },
            { 24, "Group {0} is already subscribed" },
            { 25, CreationFailedText },
            { 26, "Group {0} is not subscribed" },
            { 27, CreationFailedText },
            { 28, "Room name change failed: {0}" },
            { 29, "Room password change failed: {0}" },
            { 30, "Room capacity change failed: {0}" },
            { 31, "Switch user failed, no player slots available in Room {0}" },
            { 32, "Switch user failed, no spectator slots available in Room {0}" },
            { 33, "Switch user failed, Room {0} is not a Game Room" },
            { 34, "Switch user failed, you are not joined in Room {0}" },
            { 35, "Buddy Manager initialization error, could not load buddy list: {0}" },
            { 36, "Buddy Manager error, was not able to block buddy: {0}" },
            { 37, "Buddy Manager error, your buddy list is full; size is {0}" },
            { 38, "Buddy Manager error, was not able to send buddy message: {0}" },
            { 39, "Buddy Manager error, too many variables for buddy {0}" },
            { 40, "Game access denied, user does not match access criteria: {0}" },
            { 41, "QuickJoinGame action failed: no matching Rooms were found" },
            { 42, "Your previous invitation reply was invalid or arrived too late" },
        };

        // An unknown code is the table's missing-key error; too few parameters a format error.
        public static string GetErrorMessage(int code, params object[] parameters)
        {
            string template;
            lock (errorsByCode)
                template = errorsByCode[code];
            return string.Format(CultureInfo.InvariantCulture, template, parameters ?? new object[0]);
        }

        public static void SetErrorMessage(int code, string template)
        {
            lock (errorsByCode)
                errorsByCode[code] = template;
        }
    }
}
