// Orbits a camera (or any object) round a target: a one-finger drag turns it,
// a pinch moves it closer or further, a two-finger drag pans the point it
// looks at; motion is eased, angles and distance clamped, and an optional
// obstacle test keeps it in front of colliders. It installs the recognizers
// it needs on its own object when they are missing.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class TBCameraOrbiter : MonoBehaviour
{
    public Transform target;
    public Transform panningPlane;
    public float initialDistance = 10f;
    public float minDistance = 1f;
    public float maxDistance = 30f;
    public float yawSensitivity = 45f;
    public float pitchSensitivity = 45f;
    public bool clampYawAngle;
    public float minYaw = -75f;
    public float maxYaw = 75f;
    public bool clampPitchAngle = true;
    public float minPitch = -20f;
    public float maxPitch = 80f;
    public bool allowPinchZoom = true;
    public float pinchZoomSensitivity = 5f;
    public bool smoothMotion = true;
    public float smoothZoomSpeed = 5f;
    public float smoothOrbitSpeed = 10f;
    public bool allowPanning;
    public bool invertPanning;
    public float panningSensitivity = 1f;
    public bool smoothPanning = true;
    public float smoothPanningSpeed = 12f;
    public int obstacleLayerMask;
    float distance = 10f;
    float yaw;
    float pitch;
    float idealDistance;
    float idealYaw;
    float idealPitch;
    Vector3 idealPanOffset = Vector3.zero;
    Vector3 panOffset = Vector3.zero;
    float nextDragTime;
    public bool onlyRotateWhenDragStartsOnObject;

    static Predicate<GestureRecognizer> isDrag, isTwoFingerDrag, isPinch;

    public float CurrentDistance { get { return distance; } }
    public float CurrentYaw { get { return yaw; } }
    public float CurrentPitch { get { return pitch; } }
    public Vector3 CurrentPan { get { return panOffset; } }

    public float GoalDistance
    {
        get { return idealDistance; }
        set { idealDistance = Mathf.Clamp(value, minDistance, maxDistance); }
    }

    public float GoalYaw
    {
        get { return idealYaw; }
        set { idealYaw = clampYawAngle ? WrapClampAngle(value, minYaw, maxYaw) : value; }
    }

    public float GoalPitch
    {
        get { return idealPitch; }
        set { idealPitch = clampPitchAngle ? WrapClampAngle(value, minPitch, maxPitch) : value; }
    }

    public Vector3 GoalPan { get { return idealPanOffset; } set { idealPanOffset = value; } }

    public void ClearPan() { idealPanOffset = Vector3.zero; }

    public static float WrapClampAngle(float angle, float min, float max)
    {
        if (angle < -360f)
            angle += 360f;
        if (angle > 360f)
            angle -= 360f;
        return Mathf.Clamp(angle, min, max);
    }

    static Predicate<GestureRecognizer> Named(string messageName) { return r => r.eventMessageName == messageName; }

    static T FindRecognizer<T>(List<GestureRecognizer> all, Predicate<GestureRecognizer> match) where T : GestureRecognizer
    {
        GestureRecognizer found = all.Find(match);
        return found as T;
    }

    void InstallRecognizers()
    {
        if (isDrag == null)
        {
            isDrag = Named(GestureNames.Drag);
            isTwoFingerDrag = Named(GestureNames.TwoFingerDrag);
            isPinch = Named(GestureNames.Pinch);
        }
        List<GestureRecognizer> all = new List<GestureRecognizer>(GetComponents<GestureRecognizer>());
        DragGestureRecognizer drag = FindRecognizer<DragGestureRecognizer>(all, isDrag);
        DragGestureRecognizer twoFingerDrag = FindRecognizer<DragGestureRecognizer>(all, isTwoFingerDrag);
        PinchGestureRecognizer pinch = FindRecognizer<PinchGestureRecognizer>(all, isPinch);
        if (onlyRotateWhenDragStartsOnObject && GetComponent<ScreenPicker>() == null)
            gameObject.AddComponent<ScreenPicker>();
        if (drag == null)
        {
            drag = gameObject.AddComponent<DragGestureRecognizer>();
            drag.RequiredFingerCount = 1;
            drag.isExclusive = true;
            drag.maxSimultaneousGestures = 1;
            drag.sendMessageToSelection = MessageSelectionTarget.None;
        }
        if (pinch == null)
            gameObject.AddComponent<PinchGestureRecognizer>();
        if (twoFingerDrag == null)
        {
            twoFingerDrag = gameObject.AddComponent<DragGestureRecognizer>();
            twoFingerDrag.RequiredFingerCount = 2;
            twoFingerDrag.isExclusive = true;
            twoFingerDrag.maxSimultaneousGestures = 1;
            twoFingerDrag.applySameDirectionConstraint = true;
            twoFingerDrag.eventMessageName = GestureNames.TwoFingerDrag;
        }
    }

    void Start()
    {
        InstallRecognizers();
        if (panningPlane == null)
            panningPlane = transform;
        Vector3 angles = transform.eulerAngles;
        distance = initialDistance;
        GoalDistance = initialDistance;
        yaw = angles.y;
        GoalYaw = angles.y;
        pitch = angles.x;
        GoalPitch = angles.x;
        Rigidbody body = GetComponent<Rigidbody>();
        if (body != null)
            body.freezeRotation = true;
        Reposition();
    }

    static float Centimeters(float pixels) { return TouchGestures.Convert(pixels, LengthUnit.Pixels, LengthUnit.Centimeters); }

    void OnDrag(DragGestureRecord gesture)
    {
        if (onlyRotateWhenDragStartsOnObject)
        {
            if (gesture.GetPhase() == GesturePhase.Started)
            {
                if (gesture.Recognizer.raycaster == null)
                {
                    Debug.LogWarning("TBCameraOrbiter: " + gesture.Recognizer.name + " has no screen picker; turning on any drag");
                    onlyRotateWhenDragStartsOnObject = false;
                }
                else if (target != null && target.GetComponent<Collider>() == null)
                {
                    Debug.LogWarning("TBCameraOrbiter: the target " + target.name + " has no collider; turning on any drag");
                    onlyRotateWhenDragStartsOnObject = false;
                }
            }
            if (onlyRotateWhenDragStartsOnObject && (target == null || gesture.StartSelection != target.gameObject))
                return;
        }
        if (Time.time < nextDragTime || target == null)
            return;
        GoalYaw += Centimeters(gesture.deltaMove.x) * yawSensitivity;
        GoalPitch -= Centimeters(gesture.deltaMove.y) * pitchSensitivity;
    }

    void OnPinch(PinchGestureRecord gesture)
    {
        if (!allowPinchZoom)
            return;
        GoalDistance -= Centimeters(gesture.delta) * pinchZoomSensitivity;
        nextDragTime = Time.time + 0.25f;
    }

    void OnTwoFingerDrag(DragGestureRecord gesture)
    {
        if (!allowPanning)
            return;
        Vector3 move = -panningSensitivity * (panningPlane.right * Centimeters(gesture.deltaMove.x) +
                                               panningPlane.up * Centimeters(gesture.deltaMove.y));
        if (invertPanning)
            idealPanOffset -= move;
        else
            idealPanOffset += move;
        nextDragTime = Time.time + 0.25f;
    }

    void LateUpdate() { Reposition(); }

    void Reposition()
    {
        if (smoothMotion)
        {
            distance = ToolboxEasing.Toward(distance, idealDistance, smoothZoomSpeed);
            yaw = ToolboxEasing.Toward(yaw, idealYaw, smoothOrbitSpeed);
            pitch = ToolboxEasing.AngleToward(pitch, idealPitch, smoothOrbitSpeed);
        }
        else
        {
            distance = idealDistance;
            yaw = idealYaw;
            pitch = idealPitch;
        }
        panOffset = smoothPanning ? ToolboxEasing.Toward(panOffset, idealPanOffset, smoothPanningSpeed) : idealPanOffset;
        transform.rotation = Quaternion.Euler(pitch, yaw, 0f);
        // Without a target there is nothing to orbit: the object stays where it is.
        if (target == null)
            return;
        Vector3 lookAt = target.position + panOffset;
        Vector3 desired = lookAt - distance * transform.forward;
        if (obstacleLayerMask != 0)
        {
            Vector3 toCamera = desired - lookAt;
            float length = toCamera.magnitude;
            RaycastHit hit;
            if (length > 0f && Physics.Raycast(lookAt, toCamera / length, out hit, length, obstacleLayerMask))
            {
                desired = hit.point - toCamera / length * 0.1f;
                distance = hit.distance;
            }
        }
        transform.position = desired;
    }
}
