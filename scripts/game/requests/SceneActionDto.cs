// An action between players in the shared scene, as the scene window shows it.
using System;
using System.Collections;
using System.Collections.Generic;

public class SceneActionDto : BaseDto
{
    public int ActorId;
    public int TargetId;
    public string Code;
    public int CodeNumber;
    public int Number;
    public int Count;
    public int Amount;
    public int Level;
    public string Name;
    public string Detail;
    public string TimeText;
    public List<UserData> Users;
    public ArrayList Items;
}
