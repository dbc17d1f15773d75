// Plays a legacy animation's clips forward or backward on the real clock,
// whatever the engine's time scale, and when they reach their end notifies
// its listeners and, as asked, deactivates its object. It drives the
// animation itself, which stays disabled meanwhile.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UIAnimationPlayer : MonoBehaviour
{
    public List<UIEventHook> finishedCallbacks = new List<UIEventHook>();
    public GameObject finishReceiver;
    public string finishMessage;
    public Animation legacyAnimation;
    public int lastDirection;
    public int deactivateRule;
    [NonSerialized] bool notifyPending;

    // The player whose finish notification runs; also the guard against nested ones.
    public static UIAnimationPlayer currentFinishing;

    public static UIAnimationPlayer Play(Animation anim, UIPlayDirection direction) { return Play(anim, null, direction, 0, 0); }

    public static UIAnimationPlayer Play(Animation anim, string clipName, UIPlayDirection direction)
    {
        return Play(anim, clipName, direction, 0, 0);
    }

    public static UIAnimationPlayer Play(Animation anim, string clipName, UIPlayDirection direction, UIActivationRule activation,
                                         UIDeactivationRule deactivation)
    {
        GameObject go = anim.gameObject;
        if (!UITools.IsActiveInHierarchy(go))
        {
            if (activation != UIActivationRule.ActivateThenPlay)
                return null;
            UITools.SetActive(go, true);
            UIPanel[] panels = go.GetComponentsInChildren<UIPanel>();
            for (int i = 0; i < panels.Length; ++i)
                panels[i].ForceUpdateNow();
        }
        UIAnimationPlayer player = go.GetComponent<UIAnimationPlayer>();
        if (player == null)
            player = go.AddComponent<UIAnimationPlayer>();
        player.legacyAnimation = anim;
        player.deactivateRule = (int)deactivation;
        player.finishedCallbacks.Clear();
        player.StartPlaying(clipName, (int)direction);
        if (player.legacyAnimation != null)
            player.legacyAnimation.Sample();
        return player;
    }

    void StartPlaying(string clipName, int direction)
    {
        if (direction == 0)
            direction = lastDirection == 1 ? -1 : 1;
        if (legacyAnimation == null)
            return;
        enabled = true;
        legacyAnimation.enabled = false;
        bool all = string.IsNullOrEmpty(clipName);
        if (all)
        {
            if (!legacyAnimation.isPlaying)
                legacyAnimation.Play();
        }
        else if (!legacyAnimation.IsPlaying(clipName))
            legacyAnimation.Play(clipName);
        foreach (AnimationState state in legacyAnimation)
        {
            if (!all && state.name != clipName)
                continue;
            state.speed = Mathf.Abs(state.speed) * direction;
            if (direction == -1 && state.time == 0f)
                state.time = state.length;
            else if (direction == 1 && state.time == state.length)
                state.time = 0f;
        }
        lastDirection = direction;
        notifyPending = true;
        legacyAnimation.Sample();
    }

    public bool IsPlaying()
    {
        if (legacyAnimation == null)
            return false;
        foreach (AnimationState state in legacyAnimation)
        {
            if (!legacyAnimation.IsPlaying(state.name))
                continue;
            if (lastDirection == 1)
            {
                if (state.time < state.length)
                    return true;
            }
            else if (lastDirection == -1)
            {
                if (state.time > 0f)
                    return true;
            }
            else
                return true;
        }
        return false;
    }

    // At the end of the current direction, or its start; the next update samples.
    public void JumpToEnd() { JumpTo(lastDirection == 1, lastDirection == -1); }

    public void JumpToStart() { JumpTo(lastDirection == -1, lastDirection == 1); }

    void JumpTo(bool toLength, bool toZero)
    {
        if (legacyAnimation == null)
            return;
        foreach (AnimationState state in legacyAnimation)
        {
            if (toLength)
                state.time = state.length;
            else if (toZero)
                state.time = 0f;
        }
    }

    void Start()
    {
        if (finishReceiver != null && UIEventHook.IsValid(finishedCallbacks))
        {
            finishReceiver = null;
            finishMessage = null;
        }
    }

    void Update()
    {
        float delta = UIClock.DeltaTime();
        if (delta == 0f)
            return;
        if (legacyAnimation == null)
        {
            enabled = false;
            return;
        }
        bool playing = false;
        foreach (AnimationState state in legacyAnimation)
        {
            if (!legacyAnimation.IsPlaying(state.name))
                continue;
            float movement = state.speed * delta;
            state.time += movement;
            if (movement < 0f)
            {
                if (state.time > 0f)
                    playing = true;
                else
                    state.time = 0f;
            }
            else
            {
                if (state.time < state.length)
                    playing = true;
                else
                    state.time = state.length;
            }
        }
        legacyAnimation.Sample();
        if (playing)
            return;
        enabled = false;
        if (!notifyPending)
            return;
        notifyPending = false;
        if (currentFinishing == null)
        {
            currentFinishing = this;
            try
            {
                UIEventHook.Execute(finishedCallbacks);
                if (finishReceiver != null && !string.IsNullOrEmpty(finishMessage))
                    finishReceiver.SendMessage(finishMessage, SendMessageOptions.DontRequireReceiver);
            }
            finally
            {
                currentFinishing = null;
            }
        }
        if (deactivateRule != 0 && deactivateRule == lastDirection)
            UITools.SetActive(gameObject, false);
    }
}
